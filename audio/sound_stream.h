#pragma once
// A file stream that delivers sound: PCM bytes of a format, from the start
// of the data to its end. The sound classes fill their buffers from it.
#include <cstdint>

#include "core/file_stream.h"
#include "platform/mmio/mmio_types.h"

namespace audio {

class SoundStream : public core::FileStream {
 public:
  // Parses the file; a stream that fails reads nothing and has a format
  // without channels.
  virtual bool open(const char16_t* path) = 0;
  // Whole frames, at most `bytes`; `read` gets the count. False on a decoding error.
  virtual bool read(void* dest, uint32_t bytes, uint32_t* read) = 0;
  virtual bool rewind() = 0;
  virtual platform::WaveFormatEx format() = 0;
  // PCM bytes of the whole data.
  virtual uint32_t size() = 0;
};

}  // namespace audio

#pragma once
// Wave data of an open multimedia file as PCM: 8-bit and 16-bit PCM as
// stored, every other encoding libsndfile reads (IMA and MS ADPCM among
// them) converted to 16-bit PCM. The RIFF chunks are checked against the
// file's length before anything is decoded: a file whose chunks run past
// its end, or whose format has no channels, rate or bits, is refused.
#include <cstdint>

#include "platform/mmio/mmio_file.h"
#include "platform/mmio/mmio_types.h"

namespace platform {

class WaveReader {
 public:
  WaveReader() = default;
  WaveReader(const WaveReader&) = delete;
  WaveReader& operator=(const WaveReader&) = delete;
  ~WaveReader() { close(); }

  // Reads through the file, which stays the caller's.
  bool open(MmioFile* file);
  void close();
  bool isOpen() const { return sound_ != nullptr; }

  const WaveFormatEx& sourceFormat() const { return source_; }
  const WaveFormatEx& pcmFormat() const { return pcm_; }
  // PCM bytes of the whole data.
  uint32_t pcmBytes() const { return pcmBytes_; }
  // Whole frames, at most `bytes`; 0 at the end.
  uint32_t read(void* dest, uint32_t bytes);
  bool rewind();

 private:
  bool checkChunks();

  MmioFile* file_ = nullptr;
  void* sound_ = nullptr;  // SNDFILE
  WaveFormatEx source_;
  WaveFormatEx pcm_;
  uint32_t pcmBytes_ = 0;
  int32_t fileLength_ = 0;
  bool raw_ = false;  // the data is delivered as stored
};

}  // namespace platform

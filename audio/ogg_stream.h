#pragma once
// An Ogg Vorbis file as a sound stream of 16-bit PCM, decoded by vorbisfile
// over this stream's own bytes. A chained file ends with its first logical
// stream.
#include <cstdint>
#include <memory>

#include "audio/sound_stream.h"

namespace audio {

class OggStream : public SoundStream {
 public:
  OggStream();
  ~OggStream() override;

  bool closeFileStream() override;
  bool fileStreamAtEnd() override { return atEnd_ != 0; }
  bool open(const char16_t* path) override;
  bool read(void* dest, uint32_t bytes, uint32_t* read) override;
  bool rewind() override;
  platform::WaveFormatEx format() override { return format_; }
  uint32_t size() override;

 private:
  void clearVorbis();

  platform::WaveFormatEx format_;
  uint8_t opened_ = 0;
  struct Decoder;
  std::unique_ptr<Decoder> decoder_;
  uint64_t totalSamples_ = 0;
  uint8_t atEnd_ = 0;
};

}  // namespace audio

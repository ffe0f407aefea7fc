#pragma once
// A WAV file as a sound stream: read through the multimedia layer's "WAV "
// procedure over this stream's own bytes, so archived files work as loose
// ones do.
#include <cstdint>

#include "audio/sound_stream.h"
#include "platform/mmio/mmio_file.h"
#include "platform/mmio/wave_reader.h"

namespace audio {

class WavStream : public SoundStream {
 public:
  WavStream() = default;
  ~WavStream() override;

  bool closeFileStream() override;
  bool fileStreamAtEnd() override { return atEnd_ != 0; }
  bool open(const char16_t* path) override;
  bool read(void* dest, uint32_t bytes, uint32_t* read) override;
  bool rewind() override;
  platform::WaveFormatEx format() override { return reader_.isOpen() ? reader_.pcmFormat() : platform::WaveFormatEx{}; }
  uint32_t size() override { return reader_.pcmBytes(); }
  // The format stored in the file (ADPCM data keeps its own).
  platform::WaveFormatEx sourceFormat() const { return reader_.sourceFormat(); }

 private:
  void closeSound();

  platform::MmioFile* mmio_ = nullptr;
  platform::WaveReader reader_;  // the decoder lives and dies with the stream
  uint32_t remaining_ = 0;
  uint8_t atEnd_ = 0;
  uint8_t counted_ = 0;
};

// WAV streams open now; the I/O procedure is installed while any is.
uint32_t openWavStreamCount();

}  // namespace audio

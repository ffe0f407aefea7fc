#pragma once
// Reads a sound file through its stream the ways the sound classes do: in
// odd-sized pieces to the end, rewound, and again in one large read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound_files.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace fuzz {

inline void readSoundEveryWay(const std::string& relative, const char16_t* name, bool music, const uint8_t* data,
                              size_t size) {
  resetProcessState();
  writeGameFile(relative, std::string_view(reinterpret_cast<const char*>(data), size));
  audio::SoundStream* s = music ? audio::openMusicFile(name) : audio::openSoundFile(name);
  if (!s) return;
  const platform::WaveFormatEx format = s->format();
  const uint32_t total = s->size();
  std::vector<uint8_t> buffer(8192);
  for (int pass = 0; pass < 2; ++pass) {
    uint32_t read = 0;
    for (int guard = 0; guard < 4096 && !s->fileStreamAtEnd(); ++guard) {
      uint32_t got = 0;
      const uint32_t want = pass == 0 ? 1 + (guard * 977) % 4000 : 8192;
      if (!s->read(buffer.data(), want, &got) || got == 0) break;
      if (got > want) __builtin_trap();
      read += got;
    }
    if (format.nChannels && read > total && total) __builtin_trap();
    s->rewind();
  }
  s->closeFileStream();
}

}  // namespace fuzz

#pragma once
// Writes test tones as sound files: WAV through libsndfile (16-bit and
// 8-bit PCM, IMA ADPCM) and Ogg Vorbis through libvorbisenc with a fixed
// stream serial, so the same call writes the same bytes on every run.
#include <cstdint>
#include <string>
#include <vector>

namespace soundmake {

enum class WavEncoding { Pcm16, PcmU8, ImaAdpcm };

struct Tone {
  uint32_t rate = 22050;
  float seconds = 0.25f;
  float peak = 0.5f;
  // One frequency per channel.
  std::vector<float> hertz = {440.0f};
};

// Interleaved samples in -1..1.
std::vector<float> toneSamples(const Tone& tone);
bool writeWav(const std::string& path, const Tone& tone, WavEncoding encoding);
// Appends one logical stream when `append` is set, so a file can be chained.
bool writeOgg(const std::string& path, const Tone& tone, int serial, bool append = false);

}  // namespace soundmake

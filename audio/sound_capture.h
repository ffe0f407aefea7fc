#pragma once
// The audio capture of headless runs: with VELMORROW_AUDIO_CAPTURE the
// device is a loopback device, each manager update mixes its frame's real
// time, and the first frames' mix is written as a 16-bit stereo 44100 Hz
// WAV file.
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

class SoundCapture {
 public:
  // Reads the request; true when the run captures.
  bool begin();
  bool active() const { return frames_ > 0; }
  // Mixes the frame's seconds; writes the file after the last frame asked for.
  void captureFrame(float realDelta);
  // Writes what was mixed when the run ends early.
  void finish();

 private:
  bool write();

  uint32_t frames_ = 0;
  uint32_t framesDone_ = 0;
  double owed_ = 0.0;  // sample frames of real time not yet mixed
  std::string path_;
  std::vector<int16_t> pcm_;
  bool written_ = false;
};

SoundCapture& gSoundCapture();

// A 16-bit stereo 44100 Hz WAV file of the interleaved samples.
bool writeStereoWav(const std::string& path, const std::vector<int16_t>& samples);
// Mixed samples (-1..1) as 16-bit ones.
void appendAsPcm16(const float* mix, size_t count, std::vector<int16_t>& out);

}  // namespace audio

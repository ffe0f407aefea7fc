#pragma once
// A game folder with sound data, the sound manager started on a loopback
// device, and the mix measured: what a listener would hear.
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "tests/support/headless_world.h"
#include "tools/soundmake/sound_writer.h"

namespace audio_test {

// Interleaved stereo frames at 44100 Hz.
struct Mix {
  std::vector<float> samples;
  size_t frames() const { return samples.size() / 2; }
  // Largest magnitude of one channel (0 left, 1 right) in [from, to) seconds.
  float peak(int channel, float from = 0.0f, float to = 1e9f) const;
};

class SoundTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeAud(const std::string& name, const std::string& text) const { writeGameFile("audio/" + name, text); }
  // A tone in the sounds (or music) folder.
  void writeTone(const std::string& name, const soundmake::Tone& tone,
                 soundmake::WavEncoding encoding = soundmake::WavEncoding::Pcm16, bool music = false) const;
  std::string soundPath(const std::string& name, bool music = false) const;
  // The master volumes at 1, the device on the loopback.
  void startSound();
  // Renders in frames of 0.1 s, updating the manager before each.
  Mix render(float seconds);
  // A mono 16-bit 22050 Hz tone with its ".aud" file "<name>.aud".
  void addSound(const std::string& name, float hertz, float seconds = 0.25f, const std::string& extra = "");
  std::vector<std::string> boxTexts() const;
};

}  // namespace audio_test

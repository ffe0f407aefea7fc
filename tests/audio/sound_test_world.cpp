/*
 * Drives the sound code without speakers: output goes to a loopback device whose samples land in
 * memory, where tests measure them. SetUp selects the loopback and installs the sound layer, so
 * both are in place before startSound opens the device. Tests write their tones into the game
 * folder, play them, then call render, which alternates manager updates with pulled samples.
 * TearDown switches the loopback off again.
 */
#include "tests/audio/sound_test_world.h"

#include <cmath>
#include <filesystem>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/utf8.h"

namespace audio_test {

float Mix::peak(int channel, float from, float to) const {
  const size_t first = static_cast<size_t>(std::max(0.0f, from) * 44100.0f);
  // The default end of 1e9 is cut to 1e6 seconds before the cast, then to the frames held, so it
  // means the rest of the mix. An empty range gives 0.
  const size_t last = std::min(frames(), static_cast<size_t>(std::min(to, 1e6f) * 44100.0f));
  float best = 0.0f;
  for (size_t f = first; f < last; ++f) best = std::max(best, std::fabs(samples[f * 2 + channel]));
  return best;
}

void SoundTest::SetUp() {
  ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
  platform::dsound::useLoopbackDevice(true);
  platform::dsound::installOpenAlDirectSound();
}

void SoundTest::TearDown() { platform::dsound::useLoopbackDevice(false); }

std::string SoundTest::soundPath(const std::string& name, bool music) const {
  return gameFolder + (music ? "/music/" : "/sounds/") + name;
}

void SoundTest::writeTone(const std::string& name, const soundmake::Tone& tone, soundmake::WavEncoding encoding,
                          bool music) const {
  std::filesystem::create_directories(gameFolder + (music ? "/music" : "/sounds"));
  const std::string path = soundPath(name, music);
  // An .ogg name ignores the encoding argument.
  if (name.size() > 4 && name.substr(name.size() - 4) == ".ogg") {
    ASSERT_TRUE(soundmake::writeOgg(path, tone, 7));
  } else {
    ASSERT_TRUE(soundmake::writeWav(path, tone, encoding));
  }
}

void SoundTest::startSound() {
  core::gConfig().setConfigInt(cfg::kVolume, 10);
  core::gConfig().setConfigInt(cfg::kMusicVolume, 10);
  ASSERT_TRUE(audio::startAudio());
  ASSERT_TRUE(audio::gSoundManager().isSoundDeviceReady());
}

Mix SoundTest::render(float seconds) {
  Mix mix;
  const uint32_t total = static_cast<uint32_t>(std::lround(seconds * 44100.0f));
  mix.samples.resize(static_cast<size_t>(total) * 2);
  for (uint32_t at = 0; at < total;) {
    // 0.25 s is 11025 frames, taken as 4410, 4410 and 2205; the update is given the shorter time
    // of the last step too.
    const uint32_t n = std::min<uint32_t>(4410, total - at);
    audio::updateSoundManager(static_cast<float>(n) / 44100.0f, false);
    EXPECT_TRUE(platform::dsound::renderLoopback(mix.samples.data() + static_cast<size_t>(at) * 2, n));
    at += n;
  }
  return mix;
}

void SoundTest::addSound(const std::string& name, float hertz, float seconds, const std::string& extra) {
  soundmake::Tone tone;
  tone.hertz = {hertz};
  tone.seconds = seconds;
  writeTone(name + ".wav", tone);
  writeAud(name + ".aud", "filename=" + name + ".wav\n" + extra);
}

std::vector<std::string> SoundTest::boxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : system.boxes) texts.push_back(platform::utf16ToUtf8(box.text));
  return texts;
}

}  // namespace audio_test

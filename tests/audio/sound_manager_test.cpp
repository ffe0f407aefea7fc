// The sound manager: handles, the volume scale heard in the mix, master
// volumes, discarding the least recently used sound, and the device's
// start-up failures that leave a silent game.
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_2d.h"
#include "audio/sound_3d.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/builtin_exports.h"
#include "tests/audio/sound_test_world.h"

namespace {

using audio_test::SoundTest;
using SoundManagerTest = SoundTest;

// Drives the sound manager through its public calls and judges it by handles, by the levels in a
// rendered mix and by message boxes. Tests load sounds made on the spot, play them and render a
// stretch of the mix, whose peaks are compared with the level the volume, pan or master should
// give. The discard tests instead fill all the buffers, so that the next load has to evict
// something. The last test breaks the start of the device in three ways. Configuration values are
// global state that loads consult, so tests change them between loads.
TEST_F(SoundManagerTest, HandlesOfLoadsAndOfWhatTheConfigurationTurnsOff) {
  startSound();
  addSound("beep", 1000.0f);
  addSound("far", 500.0f, 0.25f, "3d=1\n");
  writeAud("song.aud", "filename=beep.wav\nmusic=1\n");
  const int32_t first = audio::loadSoundInfo(u"beep.aud", nullptr);
  const int32_t second = audio::loadSoundInfo(u"beep.aud", nullptr);
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second) << "two loads, two sounds";
  EXPECT_NE(audio::soundByHandle(first), audio::soundByHandle(second));
  EXPECT_TRUE(audio::soundByHandle(first)->isLoaded());

  auto& config = core::gConfig();
  config.setConfigInt(cfg::k3dSound, 1);
  const int32_t placed = audio::loadSoundInfo(u"far.aud", nullptr);
  EXPECT_EQ(audio::soundByHandle(placed)->is3D, 1);
  // The setting is consulted at each load, so the same file gives a 3D sound before this line and
  // a 2D one after it.
  config.setConfigInt(cfg::k3dSound, 0);
  const int32_t flat = audio::loadSoundInfo(u"far.aud", nullptr);
  EXPECT_NE(dynamic_cast<audio::Sound2D*>(audio::soundByHandle(flat)), nullptr) << "3d with 3dSound 0 is 2D";

  // The two switches are independent: this one stops files marked as music, and the other stops
  // effects only. A refused load gives -1.
  config.setConfigInt(cfg::kNoMusic, 1);
  EXPECT_EQ(audio::loadSoundInfo(u"song.aud", nullptr), -1);
  EXPECT_NE(audio::loadSoundInfo(u"beep.aud", nullptr), -1) << "effects still load";
  config.setConfigInt(cfg::kNoMusic, 0);
  config.setConfigInt(cfg::kNoSound, 1);
  EXPECT_EQ(audio::loadSoundInfo(u"beep.aud", nullptr), -1);
  EXPECT_NE(audio::loadSoundInfo(u"song.aud", nullptr), -1);

  EXPECT_EQ(audio::soundByHandle(-1), nullptr);
  EXPECT_EQ(audio::soundByHandle(100000), nullptr);
  // -1 is the handle of no sound, and every call must accept it without effect.
  int32_t none = -1;
  audio::playSound(none, 1.0f);
  audio::stopSound(none);
  audio::setSoundVolume(none, 0.5f);
  audio::pauseSound(none);
  audio::releaseSound(none);
  EXPECT_EQ(none, -1);
  // Releasing writes -1 into the variable it is given. A copy is released here so that the old
  // number is still at hand to show it no longer finds a sound.
  int32_t gone = first;
  audio::releaseSound(gone);
  EXPECT_EQ(gone, -1);
  EXPECT_EQ(audio::soundByHandle(first), nullptr);
}

TEST_F(SoundManagerTest, VolumesBecomeHundredthsOfDecibelsHeardInTheMix) {
  startSound();
  addSound("beep", 1000.0f);
  const int32_t handle = audio::loadSoundInfo(u"beep.aud", nullptr);
  audio::playSound(handle, 1.0f);
  const float full = render(0.3f).peak(0);
  EXPECT_NEAR(full, 0.5f, 0.01f) << "a 2D mono sound at full level in each channel";
  struct Case {
    float volume;
    int32_t hundredths;
  };
  // Half volume is 2000 x log10(0.5) = -602. A volume above 1 gives no boost, and 0 gives the
  // lowest value, -10000, because its logarithm has no finite value.
  for (const Case c : {Case{0.5f, -602}, Case{0.001f, -6000}, Case{1.2f, 0}, Case{0.0f, -10000}}) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(audio::volumeToHundredthsOfDb(c.volume), c.hundredths);
    audio::playSound(handle, c.volume);
    const audio_test::Mix mix = render(0.3f);
    // Dividing hundredths of a decibel by 2000 gives the power of ten for the amplitude: -602
    // leaves about half of the full peak. The lowest value is treated as true silence.
    const float expected = c.hundredths <= -10000 ? 0.0f : full * std::pow(10.0f, c.hundredths / 2000.0f);
    EXPECT_NEAR(mix.peak(0), expected, 0.002f + expected * 0.01f);
    EXPECT_NEAR(mix.peak(1), expected, 0.002f + expected * 0.01f);
  }
  EXPECT_LT(render(0.2f).peak(0), 1e-6f) << "a sound played once ends";
}

TEST_F(SoundManagerTest, PanLowersTheFarChannelOfAMonoSound) {
  startSound();
  addSound("beep", 1000.0f);
  const int32_t h = audio::loadSoundInfo(u"beep.aud", nullptr);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  struct Case {
    float pan, left, right;
  };
  // |pan| x 10000 hundredths of a decibel off the far side.
  for (const Case c : {Case{0.0f, 0.5f, 0.5f}, Case{-0.1f, 0.5f, 0.5f * std::pow(10.0f, -0.5f)},
                       Case{0.5f, 0.5f * std::pow(10.0f, -2.5f), 0.5f}, Case{2.0f, 0.0f, 0.5f}}) {
    SCOPED_TRACE(c.pan);
    sound->setPan(c.pan);
    audio::playSound(h, 1.0f);
    const audio_test::Mix mix = render(0.3f);
    EXPECT_NEAR(mix.peak(0), c.left, 0.01f * 0.5f + 1e-4f);
    EXPECT_NEAR(mix.peak(1), c.right, 0.01f * 0.5f + 1e-4f);
  }
  EXPECT_FLOAT_EQ(sound->info.pan, 1.0f) << "clamped";
}

TEST_F(SoundManagerTest, MasterVolumesAreClampedScaleTheirKindAndWaitWhileTurnedOff) {
  startSound();
  auto& manager = audio::gSoundManager();
  addSound("beep", 1000.0f);
  soundmake::Tone tone;
  tone.hertz = {1000.0f};
  // Music is read from its own folder, so the same tone is written there under the same name.
  writeTone("beep.wav", tone, soundmake::WavEncoding::Pcm16, true);
  writeAud("song.aud", "filename=beep.wav\nmusic=1\n");
  const int32_t effect = audio::loadSoundInfo(u"beep.aud", nullptr);
  const int32_t song = audio::loadSoundInfo(u"song.aud", nullptr);
  manager.setSoundMasterVolume(1.5f);
  EXPECT_FLOAT_EQ(manager.getSoundMasterVolume(), 1.0f);
  manager.setSoundMasterVolume(-2.0f);
  EXPECT_FLOAT_EQ(manager.getSoundMasterVolume(), 0.0f);
  manager.setMusicMasterVolume(0.5f);
  audio::playSound(effect, 1.0f);
  audio::playSound(song, 1.0f);
  // The effect plays too, but its master is 0. The song comes out at 0.5 x 0.5, about 0.25.
  EXPECT_NEAR(render(0.3f).peak(0), 0.5f * std::pow(10.0f, -602 / 2000.0f), 0.01f) << "only the music is heard";

  core::gConfig().setConfigInt(cfg::kNoSound, 1);
  // Effects are off, so the new value is ignored and the master stays at the 0 left by the clamp
  // above.
  manager.setSoundMasterVolume(0.7f);
  EXPECT_FLOAT_EQ(manager.getSoundMasterVolume(), 0.0f) << "noSound keeps the master as it was";
  core::gConfig().setConfigInt(cfg::kNoMusic, 1);
  manager.setMusicMasterVolume(1.0f);
  EXPECT_FLOAT_EQ(manager.getMusicMasterVolume(), 0.5f);
}

TEST_F(SoundManagerTest, TheStartSetsTheMastersFromTheConfiguration) {
  ASSERT_TRUE(audio::startAudio());
  EXPECT_FLOAT_EQ(audio::gSoundManager().getSoundMasterVolume(), 0.8f);
  EXPECT_FLOAT_EQ(audio::gSoundManager().getMusicMasterVolume(), 0.6f);
  audio::SoundDeviceSettings again;
  platform::dsound::DirectSound8* device = audio::gSoundManager().device;
  // A second set-up answers false without touching the device, so false here does not mean that
  // sound has failed.
  EXPECT_FALSE(audio::gSoundManager().initDirectSound(again)) << "a ready device stays";
  EXPECT_EQ(audio::gSoundManager().device, device);
}

class DiscardTest : public SoundTest {
 protected:
  // Counts how often the warning occurs in the collected debug output, one for each sound
  // discarded for lack of a buffer.
  uint32_t warningCount() const {
    const std::u16string marker = u"WARNING: out of 2D sound buffers";
    uint32_t n = 0;
    for (size_t at = system.debugOutput.find(marker); at != std::u16string::npos;
         at = system.debugOutput.find(marker, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_F(DiscardTest, TheOldestIdleSoundGoesFirstAPlayingOneLastAPinnedOneNever) {
  startSound();
  addSound("tick", 2000.0f, 0.05f);
  std::vector<int32_t> handles;
  // One buffer is the listener's; fill the rest.
  for (uint32_t k = 0; k + 1 < platform::dsound::kMaxSoundSources; ++k) {
    // Each load gets its own millisecond, which makes the ages distinct and handles[0] the oldest.
    system.tickCount = 1000 + k;
    handles.push_back(audio::loadSoundInfo(u"tick.aud", nullptr));
  }
  for (int32_t h : handles) ASSERT_TRUE(audio::soundByHandle(h)->isLoaded());
  // The two oldest sounds are shielded in different ways, one by playing and one by its pin, so
  // the choice has to fall on handles[2].
  audio::playSound(handles[0], 1.0f);  // playing: kept while anything idle is left
  audio::soundByHandle(handles[1])->pinned = 1;
  system.tickCount = 5000;
  const int32_t extra = audio::loadSoundInfo(u"tick.aud", nullptr);
  EXPECT_TRUE(audio::soundByHandle(extra)->isLoaded());
  EXPECT_EQ(warningCount(), 1u);
  EXPECT_NE(audio::soundByHandle(handles[0]), nullptr);
  EXPECT_NE(audio::soundByHandle(handles[1]), nullptr);
  EXPECT_EQ(audio::soundByHandle(handles[2]), nullptr) << "the oldest idle unpinned sound";
  EXPECT_NE(audio::soundByHandle(handles[3]), nullptr);

  // Everything playing: the first unpinned sound in table order.
  for (int32_t h : handles) audio::playSound(h, 1.0f);
  audio::playSound(extra, 1.0f);
  audio::loadSoundInfo(u"tick.aud", nullptr);
  EXPECT_EQ(audio::soundByHandle(handles[0]), nullptr);
  EXPECT_NE(audio::soundByHandle(handles[1]), nullptr) << "pinned";
  EXPECT_NE(audio::soundByHandle(handles[3]), nullptr);
}

// With every sound pinned there is no victim, and a search that repeated until it freed a buffer
// would never end.
TEST_F(DiscardTest, WithNothingLeftToDiscardTheLoadFailsInsteadOfLooping) {
  startSound();
  addSound("tick", 2000.0f, 0.05f);
  for (uint32_t k = 0; k + 1 < platform::dsound::kMaxSoundSources; ++k) {
    const int32_t h = audio::loadSoundInfo(u"tick.aud", nullptr);
    audio::soundByHandle(h)->pinned = 1;
  }
  const int32_t extra = audio::loadSoundInfo(u"tick.aud", nullptr);
  ASSERT_NE(extra, -1) << "the sound has its handle";
  EXPECT_FALSE(audio::soundByHandle(extra)->isLoaded());
  EXPECT_FALSE(audio::soundByHandle(extra)->play()) << "and stays silent";
}

struct DeviceFailure {
  const char* what;
  // Changes the platform's answers, or its creation handler, so that one stage of the start fails.
  void (*arrange)(platform::WindowsAnswers&);
  const char* box;
};

// Stands for an installed library that cannot open a device: the result pointer is cleared and a
// failure returned.
platform::HResult failingCreate(const void*, platform::dsound::DirectSound8** out, void*) {
  *out = nullptr;
  return platform::E_FAIL;
}

TEST_F(SoundManagerTest, ADeviceThatCannotStartLeavesASilentGame) {
  const DeviceFailure cases[] = {
      {"no library", [](platform::WindowsAnswers& a) { a.modules[u"dsound.dll"].present = false; },
       "DirectSound is not installed.\nNo sound for you unless you install it"},
      {"no entry point", [](platform::WindowsAnswers& a) { a.modules[u"dsound.dll"].exports.clear(); },
       "DirectSound appears corrupted.\nNo sound for you unless you reinstall it"},
      {"no device", [](platform::WindowsAnswers&) { platform::setDirectSoundCreate8Handler(&failingCreate); },
       "Can't create DirectSound device.\nNo sound for you unless you reinstall it"},
  };
  // The sound lives on disk, so it survives the resets inside the loop and its later refusal is
  // not due to a missing file.
  addSound("beep", 1000.0f);
  for (const DeviceFailure& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::resetAllGlobals();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    platform::dsound::useLoopbackDevice(true);
    // The copy is taken before the case changes anything and put back at its end, so one failure
    // does not leak into the next.
    platform::WindowsAnswers saved = system.answers();
    c.arrange(system.answers());
    system.boxes.clear();
    EXPECT_TRUE(audio::startAudio()) << "the game goes on";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoSound), 1);
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoMusic), 1);
    EXPECT_EQ(audio::loadSoundInfo(u"beep.aud", nullptr), -1);
    system.answers() = saved;
    // The restored answers do not cover the creation handler that the third case replaced, so it
    // is installed anew.
    platform::dsound::installOpenAlDirectSound();
  }
}

}  // namespace

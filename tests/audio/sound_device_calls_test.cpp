// The calls the sound manager and the sound classes make of the device,
// on the recording backing: the start-up sequence, buffer placement, set-up
// failures that leave a silent game, and the streaming ring's cursors.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/sound_2d.h"
#include "audio/sound_3d.h"
#include "audio/sound_manager.h"
#include "audio/ui_sound_table.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/dsound/recording_direct_sound.h"
#include "tests/audio/sound_test_world.h"

namespace {

namespace ds = platform::dsound;

// Checks the exact calls the sound code makes of the device, by installing a backing that writes
// each call as a line of text into a script. The fixture owns that script, which works both ways:
// it hands out results, such as a refused buffer, and it collects the calls and counts of live
// objects. A test sets the results first, then starts audio, loads sounds, moves the play cursor
// by hand and reads the lines back. Tests that look at one phase clear the recorded calls before
// it. Each test ends with a global reset, after which no device or buffer may be left.
class DeviceCallsTest : public audio_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Audio must start after this point, because the device is created through the installed
    // backing. The backing gets the address of the script, so the script has to outlive the
    // installation.
    ds::installRecordingDirectSound(&script);
  }
  void TearDown() override {
    // The reset comes first because the global manager owns the device and buffers; counted
    // earlier, they would still be alive. The backing is removed only after the counts, while the
    // script still exists.
    testing_support::resetAllGlobals();
    EXPECT_EQ(script.devicesAlive, 0u) << "the device is released";
    EXPECT_EQ(script.buffersAlive, 0u) << "every buffer is released";
    ds::installRecordingDirectSound(nullptr);
    SoundTest::TearDown();
  }
  // Matches a whole line anywhere in the record, so it tells nothing about order or repetition. A
  // call from an earlier phase matches too unless the record was cleared.
  bool called(const std::string& line) const {
    return std::find(script.calls.begin(), script.calls.end(), line) != script.calls.end();
  }
  static std::string bufferCall(uint32_t flags, uint32_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "createSoundBuffer flags=0x%x bytes=%u", flags, bytes);
    return text;
  }
  ds::DirectSoundScript script;
};

// The flags shared by the 2D and 3D sound buffers. Each expectation adds the placement, and pan
// control only for a mono 2D sound.
constexpr uint32_t k2DFlags =
    ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_CTRLFREQUENCY | ds::DSBCAPS_GETCURRENTPOSITION2 | ds::DSBCAPS_GLOBALFOCUS;

TEST_F(DeviceCallsTest, TheStartOpensThePrimaryBufferAndTheListenersCarrier) {
  ASSERT_TRUE(audio::startAudio());
  EXPECT_TRUE(audio::gSoundManager().isSoundDeviceReady());
  // The slice is limited to the calls recorded, so a start that stops early fails the comparison
  // instead of reading past the end.
  const std::vector<std::string> start(script.calls.begin(),
                                       script.calls.begin() + std::min<size_t>(7, script.calls.size()));
  EXPECT_EQ(start, (std::vector<std::string>{"DirectSoundCreate8", "setCooperativeLevel 2", "getCaps",
                                             bufferCall(ds::DSBCAPS_PRIMARYBUFFER | ds::DSBCAPS_CTRL3D, 0),
                                             "primary setFormat 2 channels 22050 Hz 8 bits align 2 avg 44100",
                                             "primary play looping", "listener setAllParameters 1"}));
  EXPECT_TRUE(called(bufferCall(ds::DSBCAPS_CTRL3D | ds::DSBCAPS_LOCHARDWARE, 1024)));
  addSound("beep", 1000.0f);
  audio::loadSoundInfo(u"beep.aud", nullptr);
  // A quarter second at 22050 Hz is 5512.5 frames, rounded up to 5513; at 2 bytes for 16-bit mono
  // that gives 11026.
  EXPECT_TRUE(called(bufferCall(k2DFlags | ds::DSBCAPS_CTRLPAN | ds::DSBCAPS_LOCHARDWARE, 11026)));
  // 2000 x log10(0.8) is -193.8, and the fraction is dropped.
  EXPECT_TRUE(called("setVolume -193")) << "the default master volume of 0.8";
  EXPECT_TRUE(called("setPan 0"));
  EXPECT_TRUE(called("setFrequency 22050"));
  // One step of 0.15 s exceeds the 0.1 s commit interval, so a single update is enough.
  audio::updateSoundManager(0.15f, false);
  EXPECT_TRUE(called("listener commitDeferredSettings"));
}

TEST_F(DeviceCallsTest, FewHardwareBuffersPutEverythingInSoftware) {
  script.freeHardwareBuffers = 31;
  // The list holds one failure, so the software retry that follows succeeds. The primary buffer
  // has a result of its own and does not use this one up.
  script.createBufferResults = {ds::DSERR_ALLOCATED};  // the carrier's hardware try
  ASSERT_TRUE(audio::startAudio());
  EXPECT_EQ(audio::gSoundManager().software2D, 1);
  EXPECT_EQ(audio::gSoundManager().software3D, 1);
  EXPECT_TRUE(called(bufferCall(ds::DSBCAPS_CTRL3D | ds::DSBCAPS_LOCSOFTWARE, 1024))) << "the carrier's retry";
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoSound), 0);
  soundmake::Tone stereo;
  stereo.hertz = {440.0f, 660.0f};
  writeTone("wide.wav", stereo);
  writeAud("wide.aud", "filename=wide.wav\n");
  audio::loadSoundInfo(u"wide.aud", nullptr);
  // Two channels double the size: 5513 frames x 4 bytes.
  EXPECT_TRUE(called(bufferCall(k2DFlags | ds::DSBCAPS_LOCSOFTWARE, 22052))) << "stereo: no pan control";
}

// The same single failure as in the test above, but the placement stays in hardware. No software
// retry rescues the carrier, so the start turns off effects and music and still returns true.
TEST_F(DeviceCallsTest, NoCarrierInHardwareWithHardwarePlacementSilencesTheGame) {
  script.createBufferResults = {ds::DSERR_ALLOCATED};
  ASSERT_TRUE(audio::startAudio());
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoSound), 1);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoMusic), 1);
}

// These failures differ from sound that is turned off: no box appears and a load still gives a
// handle. The sound behind it has no buffer and refuses to play.
TEST_F(DeviceCallsTest, ADeviceFailingItsSetUpLeavesASilentGame) {
  struct Case {
    const char* what;
    platform::HResult ds::DirectSoundScript::*result;
  };
  for (const Case c : {Case{"cooperative level", &ds::DirectSoundScript::cooperativeLevelResult},
                       Case{"caps", &ds::DirectSoundScript::capsResult},
                       Case{"primary buffer", &ds::DirectSoundScript::primaryBufferResult}}) {
    SCOPED_TRACE(c.what);
    // The reset precedes the new script, so whatever the previous case still held is released
    // against the old counts and not against fresh zeros.
    testing_support::resetAllGlobals();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    script = ds::DirectSoundScript{};
    ds::installRecordingDirectSound(&script);
    script.*c.result = platform::E_FAIL;
    system.boxes.clear();
    EXPECT_TRUE(audio::startAudio());
    EXPECT_FALSE(audio::gSoundManager().isSoundDeviceReady());
    EXPECT_TRUE(system.boxes.empty());
    addSound("beep", 1000.0f);
    const int32_t h = audio::loadSoundInfo(u"beep.aud", nullptr);
    ASSERT_NE(h, -1);
    EXPECT_FALSE(audio::soundByHandle(h)->isLoaded());
    EXPECT_FALSE(audio::soundByHandle(h)->play());
    EXPECT_EQ(script.buffersAlive, 0u);
  }
}

// Two seconds of 16-bit mono at 22050 Hz are 88200 bytes, played through a ring of one second,
// 44100 bytes. Loading fills the whole ring, which brings the write cursor round to 0.
TEST_F(DeviceCallsTest, TheStreamingRingKeepsItsCursors) {
  ASSERT_TRUE(audio::startAudio());
  soundmake::Tone tone;
  tone.seconds = 2.0f;
  writeTone("two.wav", tone);
  writeAud("two.aud", "filename=two.wav\nstream=1\n");
  const int32_t h = audio::loadSoundInfo(u"two.aud", nullptr);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->isStreaming());
  EXPECT_EQ(sound->caps.dwBufferBytes, 44100u);
  EXPECT_EQ(sound->dataBytes, 88200u);
  EXPECT_EQ(sound->writeCursor, 0u) << "a full ring written";
  audio::playSound(h, 1.0f);
  EXPECT_TRUE(called("buffer play looping"));
  auto& manager = audio::gSoundManager();
  struct Step {
    uint32_t play;
    const char* lock;
    uint32_t played, write;
  };
  // Each row moves the play cursor and expects the part just played to be refilled. In the third,
  // going from 30000 to 5000 plays 14100 + 5000 = 19100 bytes. By then 44100 + 30000 = 74100 bytes
  // are written, so 14100 of data remain; they end exactly at the ring's end and the write cursor
  // wraps to 0. In the fourth, 35000 more bytes are played, but the lock stops at 22050.
  const Step steps[] = {
      {8820, "lock 0 8820", 8820, 8820},
      {30000, "lock 8820 21180", 30000, 30000},
      // The play cursor wrapped; the data ends in the first part.
      {5000, "lock 30000 19100", 49100, 0},
      // Silence past the end, at most half the ring.
      {40000, "lock 0 22050", 84100, 22050},
  };
  // A pass before the cursor moved: the ring is still full and nothing played.
  script.calls.clear();
  manager.serviceSoundStreams();
  EXPECT_TRUE(std::none_of(script.calls.begin(), script.calls.end(),
                           [](const std::string& c) { return c.rfind("lock", 0) == 0; }));
  EXPECT_EQ(sound->playedBytes, 0u);
  EXPECT_EQ(sound->writeCursor, 0u);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.play);
    script.calls.clear();
    ds::setRecordingPlayPosition(sound->buffer, s.play);
    manager.serviceSoundStreams();
    EXPECT_TRUE(called(s.lock));
    EXPECT_EQ(sound->playedBytes, s.played);
    EXPECT_EQ(sound->writeCursor, s.write);
  }
  // From 40000 round to 10000 is 14100 bytes, which makes 98200 played, more than the 88200 of
  // data.
  ds::setRecordingPlayPosition(sound->buffer, 10000);
  manager.serviceSoundStreams();
  EXPECT_FALSE(sound->isPlaying()) << "all the data played: a sound that does not loop stops";
  // The list is checked only after a further pass, since the pass that stops a sound need not be
  // the one that drops it.
  manager.serviceSoundStreams();
  EXPECT_EQ(manager.streaming.count, 0u) << "and leaves the streaming list";
}

}  // namespace

namespace {

TEST_F(DeviceCallsTest, APlacedSoundSetsItsBlockDeferredAndCommitsWithTheListener) {
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  ASSERT_TRUE(audio::startAudio());
  addSound("hum", 700.0f, 0.25f, "3d=1\nmindistance=2\n");
  const float at[3] = {1.0f, 2.0f, 3.0f};
  script.calls.clear();
  const int32_t h = audio::loadSoundInfo(u"hum.aud", at);
  EXPECT_TRUE(called(
      bufferCall(k2DFlags | ds::DSBCAPS_CTRL3D | ds::DSBCAPS_MUTE3DATMAXDISTANCE | ds::DSBCAPS_LOCHARDWARE, 11026)));
  // The minimum distance comes from the file and the maximum is the default of 10. The last number
  // is the apply argument: 1 defers the change until the listener commits.
  EXPECT_TRUE(called("3d setAllParameters pos=1,2,3 min=2 max=10 mode=0 cone=0 1"));
  EXPECT_FALSE(called("setPan 0")) << "a placed sound takes no pan";
  auto* sound = dynamic_cast<audio::Sound3D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  const float moved[3] = {4.0f, 0.0f, -1.0f};
  // The flag asks for an immediate change: false is recorded with a final 1, deferred, and true
  // with a final 0.
  EXPECT_TRUE(sound->setPosition(moved, false));
  EXPECT_TRUE(sound->setPosition(moved, true));
  EXPECT_TRUE(sound->setConeOutsideVolume(0.5f));
  EXPECT_TRUE(sound->setMode(ds::DS3DMODE_HEADRELATIVE));
  EXPECT_TRUE(called("3d setPosition 4 0 -1 1"));
  EXPECT_TRUE(called("3d setPosition 4 0 -1 0"));
  EXPECT_TRUE(called("3d setConeOutsideVolume -602 1"));
  EXPECT_TRUE(called("3d setMode 1 1"));
  float got[3];
  ASSERT_TRUE(sound->getPosition(got));
  EXPECT_EQ(got[0], 4.0f);
  const float eye[3] = {0.0f, 1.5f, 0.0f};
  audio::gSoundManager().setListenerPosition(eye);
  EXPECT_TRUE(called("listener setPosition 0 1.5 0 1"));
}

}  // namespace

namespace {

int commits(const std::vector<std::string>& calls) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), "listener commitDeferredSettings"));
}

// Both timers start again from their full interval after firing, so time overrun is dropped.
TEST_F(DeviceCallsTest, TheTimersCommitTheListenerAndServiceStreamsWithoutCatchingUp) {
  ASSERT_TRUE(audio::startAudio());
  soundmake::Tone tone;
  tone.seconds = 2.0f;
  writeTone("two.wav", tone);
  writeAud("two.aud", "filename=two.wav\nstream=1\nloop=1\n");
  const int32_t h = audio::loadSoundInfo(u"two.aud", nullptr);
  audio::playSound(h, 1.0f);
  auto* sound = dynamic_cast<audio::Sound2D*>(audio::soundByHandle(h));
  ASSERT_NE(sound, nullptr);
  auto passes = [&] {
    // Each pass that finds the cursor moved locks the ring once.
    return static_cast<int>(std::count_if(script.calls.begin(), script.calls.end(),
                                          [](const std::string& c) { return c.rfind("lock", 0) == 0; }));
  };
  uint32_t position = 0;
  auto frame = [&](float seconds, bool paused) {
    // The cursor must move before every update, because a pass that finds it unmoved locks nothing
    // and could not be counted. The remainder keeps it inside the 44100-byte ring.
    position = (position + 882) % 44100;
    ds::setRecordingPlayPosition(sound->buffer, position);
    audio::updateSoundManager(seconds, paused);
  };
  script.calls.clear();
  // With steps of 0.05 s the 0.1 s timer reaches exactly 0 on the second frame and fires on the
  // third, so ten frames give three commits. The 0.2 s timer fires on every fifth frame, which
  // gives two passes.
  for (int k = 0; k < 10; ++k) frame(0.05f, false);
  EXPECT_EQ(commits(script.calls), 3) << "every 0.1 s: once the timer is below 0";
  EXPECT_EQ(passes(), 2) << "every 0.2 s";
  script.calls.clear();
  frame(1.0f, false);
  EXPECT_EQ(commits(script.calls), 1) << "a long frame does not catch up";
  EXPECT_EQ(passes(), 1);
  script.calls.clear();
  // Four frames of 0.01 s are far below the 0.2 s interval, so these passes come from the pause
  // and not from the timer.
  for (int k = 0; k < 4; ++k) frame(0.01f, true);
  EXPECT_EQ(passes(), 4) << "every frame while the game is paused";
}

}  // namespace

namespace {

// The order matters: the owner of the interface sounds releases them while the manager still
// exists, and the shutdown needs the device pointer that the reset leaves in place. A pointer
// cleared too early would leave the device counted as alive.
TEST_F(DeviceCallsTest, GameResetsOrderOfResetThenShutdownReleasesTheDevice) {
  ASSERT_TRUE(audio::startAudio());
  addSound("buttonpush", 1000.0f);
  audio::playUiSound(audio::kUiButtonPush);
  // Game reset: the owners release their sounds, then the manager is reset and shut down.
  audio::releaseUiSounds();
  audio::resetSoundManager(false);
  audio::shutdownSoundManager();
  EXPECT_EQ(script.devicesAlive, 0u) << "a reset clears no pointer it still owns";
  EXPECT_EQ(script.buffersAlive, 0u);
  EXPECT_TRUE(audio::startAudio());
  EXPECT_EQ(script.devicesAlive, 1u) << "the next start opens one device";
}

}  // namespace

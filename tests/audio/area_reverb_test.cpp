// The listener's reverb by area kind, with and without snow.
#include "audio/area_reverb.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "audio/sound_3d.h"
#include "audio/sound_base.h"
#include "audio/sound_listener.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "tests/audio/sound_test_world.h"

namespace {

using AreaReverbTest = audio_test::SoundTest;

// Sets the listener's reverb from an area kind and size, then checks it twice over: as the numbers
// read back through getAll, and as the energy left in the rendered mix after a click. Other tests
// cover what detaching restores and the reverb record a placed sound carries. The weather hook is
// a plain function, so the flag it reads lives at file level and a test can flip it between calls.
bool snowing = false;
bool isSnowing() { return snowing; }

TEST_F(AreaReverbTest, KindsPickTheirEnvironmentAndReverbAndSnowTurnsTheForest) {
  startSound();
  audio::setSnowingCheck(&isSnowing);
  // One area kind with the environment expected without and with snow. Only kind 5 differs between
  // the two, going from 15 to 1, and only kind 3 has a reverb of 1000 instead of 200. Kinds 10 and
  // -3 lie outside the run of 0 to 9 and get the same values as kind 0.
  struct Case {
    int32_t kind;
    uint32_t environment, snowEnvironment;
    int32_t reverb;
  } cases[] = {{0, 0, 0, 200}, {1, 0, 0, 200}, {2, 8, 8, 200},   {3, 5, 5, 1000},  {4, 13, 13, 200}, {5, 15, 1, 200},
               {6, 4, 4, 200}, {7, 6, 6, 200}, {8, 17, 17, 200}, {9, 21, 21, 200}, {10, 0, 0, 200},  {-3, 0, 0, 200}};
  audio::EaxListenerProps& eax = audio::gSoundManager().getSoundListener()->eaxProperties();
  ASSERT_TRUE(eax.attached()) << "the loopback device has reverb";
  platform::dsound::EaxListenerRecord sent;
  for (const Case& c : cases) {
    for (bool snow : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (snow ? " snowing" : ""));
      snowing = snow;
      // The size changes with the kind, 5.5 for kind 3 and 6.5 for kind 4, so a value left over
      // from the previous kind would show.
      const float size = 2.5f + static_cast<float>(c.kind);
      audio::setAreaReverb(c.kind, size);
      ASSERT_TRUE(eax.getAll(sent));
      EXPECT_EQ(sent.dwEnvironment, snow ? c.snowEnvironment : c.environment);
      EXPECT_EQ(sent.lReverb, c.reverb);
      EXPECT_FLOAT_EQ(sent.flEnvironmentSize, size);
    }
  }
  // Without the weather's hook it never snows.
  audio::setSnowingCheck(nullptr);
  // The flag is true on purpose: with the hook in place kind 5 would give 1, so 15 can only come
  // from the hook being gone.
  snowing = true;
  audio::setAreaReverb(5, 7.5f);
  ASSERT_TRUE(eax.getAll(sent));
  EXPECT_EQ(sent.dwEnvironment, 15u);
}

TEST_F(AreaReverbTest, ReleasingTheListenerWritesBackWhatItRead) {
  startSound();
  audio::SoundListener* listener = audio::gSoundManager().getSoundListener();
  // Attaching fills the cache from the listener, so this is the environment that detach has to put
  // back.
  const uint32_t atAttach = listener->eaxProperties().cache.dwEnvironment;
  audio::setAreaReverb(9, 3.0f);
  // Detaching writes the old values back, and attaching again makes them readable through getAll.
  listener->eaxProperties().detach();
  ASSERT_TRUE(listener->eaxProperties().attach(listener->properties));
  platform::dsound::EaxListenerRecord now;
  ASSERT_TRUE(listener->eaxProperties().getAll(now));
  EXPECT_EQ(now.dwEnvironment, atAttach);
  // 21 is what kind 9 sets. If the starting value were also 21, the comparison above would prove
  // nothing.
  EXPECT_NE(now.dwEnvironment, 21u);
}

// Energy of the left channel in [from, to) seconds.
double energy(const audio_test::Mix& mix, float from, float to) {
  double sum = 0.0;
  // Samples are interleaved in pairs, so frame f has its left sample at f * 2. At 44100 frames a
  // second, 0.3 to 1.5 covers frames 13230 up to 66150. The clamp to the mix's length keeps a
  // short mix from being read past its end, and a start beyond the end gives 0.
  for (size_t f = static_cast<size_t>(from * 44100); f < std::min(mix.frames(), static_cast<size_t>(to * 44100)); ++f) {
    sum += static_cast<double>(mix.samples[f * 2]) * mix.samples[f * 2];
  }
  return sum;
}

TEST_F(AreaReverbTest, AStoneRoomRingsLongerThanTheGenericRoom) {
  startSound();
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  // The same handle is played once per room, and the restart option lets the second play begin
  // from the start.
  addSound("click", 1000.0f, 0.05f, "3d=1\nrestartIfPlayedAgain=1\n");
  const int32_t click = audio::loadSoundInfo(u"click.aud", nullptr);
  const float ahead[3] = {0.0f, 0.0f, 2.0f};
  audio::soundByHandle(click)->setPosition(ahead, true);
  double tails[2] = {};
  int k = 0;
  for (int32_t kind : {1, 3}) {
    audio::setAreaReverb(kind, 7.5f);
    render(4.0f);  // the earlier tail dies away
    audio::playSound(click, 1.0f);
    const audio_test::Mix mix = render(2.0f);
    EXPECT_GT(mix.peak(0, 0.0f, 0.05f), 0.05f) << "the click itself";
    // The click lasts 0.05 seconds, so energy counted from 0.3 on is the room's tail and not the
    // click.
    tails[k++] = energy(mix, 0.3f, 1.5f);
  }
  EXPECT_GT(tails[0], 0.0) << "the generic room rings a little";
  EXPECT_GT(tails[1], 2.0 * tails[0]) << "kind 3 (stone room) rings longer and louder";
}

}  // namespace

namespace {

TEST_F(AreaReverbTest, PlacedSoundsCarryTheirReverbRecordAndNoZoomFx) {
  startSound();
  core::gConfig().setConfigInt(cfg::k3dSound, 1);
  addSound("drip", 800.0f, 0.25f, "3d=1\n");
  // The reverb and ZoomFX members are reached through Sound3D, and the cast gives null if the file
  // was loaded as a flat sound.
  auto* sound = dynamic_cast<audio::Sound3D*>(audio::soundByHandle(audio::loadSoundInfo(u"drip.aud", nullptr)));
  ASSERT_NE(sound, nullptr);
  ASSERT_TRUE(sound->eax.attached());
  audio::EaxBufferRecord onDevice;
  ASSERT_TRUE(sound->eax.getAll(onDevice));
  EXPECT_EQ(onDevice.flObstructionLFRatio, 0.0f) << "this game's default, sent at attach";
  EXPECT_EQ(onDevice.flOcclusionLFRatio, 0.25f);
  EXPECT_EQ(onDevice.dwFlags, 7u);
  sound->eax.setOcclusion(-1200);
  sound->eax.setAirAbsorptionFactor(2.0f);
  ASSERT_TRUE(sound->eax.getAll(onDevice));
  EXPECT_EQ(onDevice.lOcclusion, -1200);
  EXPECT_EQ(onDevice.flAirAbsorptionFactor, 2.0f);
  EXPECT_EQ(sound->eax.cache.lOcclusion, -1200) << "buffer setters also cache";

  // ZoomFX is never there: its setters change nothing.
  const float box[6] = {1, 2, 3, 4, 5, 6};
  // Had the box been stored, the first cached value would be 1 and not 0.
  sound->zoomFx.setBox(box);
  EXPECT_EQ(sound->zoomFx.cache.box[0], 0.0f);
  audio::ZoomFxRecord zoom;
  EXPECT_FALSE(sound->zoomFx.getAll(zoom));
}

}  // namespace

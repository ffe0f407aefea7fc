// The listener's reverb by area kind, with and without snow.
#include "audio/area_reverb.h"

#include <gtest/gtest.h>

#include "audio/sound_base.h"
#include "audio/sound_listener.h"
#include "tests/audio/sound_test_world.h"

namespace {

using AreaReverbTest = audio_test::SoundTest;

bool snowing = false;
bool isSnowing() { return snowing; }

TEST_F(AreaReverbTest, KindsPickTheirEnvironmentAndReverbAndSnowTurnsTheForest) {
  startSound();
  audio::setSnowingCheck(&isSnowing);
  struct Case {
    int32_t kind;
    uint32_t environment, snowEnvironment;
    int32_t reverb;
  } cases[] = {{0, 0, 0, 200},   {1, 0, 0, 200},   {2, 8, 8, 200},   {3, 5, 5, 1000},
               {4, 13, 13, 200}, {5, 15, 1, 200},  {6, 4, 4, 200},   {7, 6, 6, 200},
               {8, 17, 17, 200}, {9, 21, 21, 200}, {10, 0, 0, 200},  {-3, 0, 0, 200}};
  const audio::EaxListenerProps& eax = audio::gSoundManager().getSoundListener()->eaxProperties();
  for (const Case& c : cases) {
    for (bool snow : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (snow ? " snowing" : ""));
      snowing = snow;
      const float size = 2.5f + static_cast<float>(c.kind);
      audio::setAreaReverb(c.kind, size);
      EXPECT_EQ(eax.environment, snow ? c.snowEnvironment : c.environment);
      EXPECT_EQ(eax.reverb, c.reverb);
      EXPECT_FLOAT_EQ(eax.environmentSize, size);
    }
  }
  // Without the weather's hook it never snows.
  audio::setSnowingCheck(nullptr);
  snowing = true;
  audio::setAreaReverb(5, 7.5f);
  EXPECT_EQ(eax.environment, 15u);
}

}  // namespace

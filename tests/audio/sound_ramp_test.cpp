// A ramp on the millisecond clock: its value along the span and its end.
#include "audio/sound_ramp.h"

#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

namespace {

using SoundRampTest = testing_support::HeadlessTest;

// Sets the clock by hand and checks that a ramp's value follows it, stays at the target afterwards
// and reports its end.
TEST_F(SoundRampTest, MovesAlongItsSpanAndSaysWhenItIsDone) {
  system.tickCount = 10000;
  audio::SoundRamp ramp;
  ramp.start(1.0f, 0.0f, 2.0f);
  EXPECT_FLOAT_EQ(ramp.value(), 1.0f);
  EXPECT_FALSE(ramp.finished()) << "never finished right after its start";
  system.tickCount = 10500;
  // 500 of 2000 ms is a quarter of the way: 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(ramp.value(), 0.75f);
  EXPECT_FALSE(ramp.finished());
  system.tickCount = 12000;
  EXPECT_FLOAT_EQ(ramp.value(), 0.0f);
  EXPECT_TRUE(ramp.finished());
  system.tickCount = 20000;
  EXPECT_FLOAT_EQ(ramp.value(), 0.0f) << "clamped past its end";

  ramp.start(0.2f, 0.8f, 0.0f);
  EXPECT_FALSE(ramp.finished()) << "even an empty span answers false once";
  EXPECT_TRUE(ramp.finished());
  // With a span of zero the value is the target at once.
  EXPECT_FLOAT_EQ(ramp.value(), 0.8f);
}

}  // namespace

// Midpoint displacement: the draws come in pre-order, one a middle for
// values and three for points, each scaled by its interval's length.
#include "geometry/mesh/midpoint_displacement.h"

#include <gtest/gtest.h>

namespace {

using core::kRandomTerrain;

// Runs the displacement on one set of random channels and replays the same draws from a second, so
// the expected values use the very numbers the call consumed. SetUp gives both the state 777, and
// draw() steps the copy alone, so its calls must follow the order of the function under test.
// Equal channel states at the end show that neither side drew more than the other.
struct Midpoints : testing::Test {
  core::RandomChannels random, copy;
  void SetUp() override {
    random.setRandomChannelState(kRandomTerrain, 777u);
    copy.setRandomChannelState(kRandomTerrain, 777u);
  }
  float draw() { return copy.randomFloat(kRandomTerrain, -1.0f, 1.0f); }
};

TEST_F(Midpoints, ValuesOfOneIntervalDrawNothing) {
  float values[2] = {1.0f, 3.0f};
  // One interval has no middle, so both ends keep their values and the channel stays at 777.
  geometry::midpointDisplaceValues(random, kRandomTerrain, values, 1, 0.5f);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_EQ(values[1], 3.0f);
  EXPECT_EQ(random.randomChannelState(kRandomTerrain), 777u);
  core::Vector3 points[2] = {{0, 0, 0}, {1, 1, 1}};
  geometry::midpointDisplacePoints(random, kRandomTerrain, points, 1, {1, 1, 1});
  EXPECT_EQ(random.randomChannelState(kRandomTerrain), 777u);
}

TEST_F(Midpoints, ValuesAreSetMiddleFirstThenLeftThenRight) {
  float values[5] = {2.0f, 0, 0, 0, 6.0f};
  geometry::midpointDisplaceValues(random, kRandomTerrain, values, 4, 0.25f);
  // Declarators in one declaration are evaluated left to right, so r2 takes the first draw.
  const float r2 = draw(), r1 = draw(), r3 = draw();
  // The ends average 4, and the length 4 times 0.25 gives an offset of up to 1.
  const float v2 = 4.0f + r2 * 4.0f * 0.25f;
  EXPECT_FLOAT_EQ(values[2], v2);
  EXPECT_FLOAT_EQ(values[1], (2.0f + v2) * 0.5f + r1 * 2.0f * 0.25f);
  EXPECT_FLOAT_EQ(values[3], (v2 + 6.0f) * 0.5f + r3 * 2.0f * 0.25f);
  EXPECT_EQ(random.randomChannelState(kRandomTerrain), copy.randomChannelState(kRandomTerrain));
}

TEST_F(Midpoints, PointsDrawXYZForEachMiddleInPreOrder) {
  core::Vector3 p[5] = {{0, 0, 0}, {}, {}, {}, {8, 4, 0}};
  const core::Vector3 scale{0.5f, 1.0f, 0.0f};
  geometry::midpointDisplacePoints(random, kRandomTerrain, p, 4, scale);
  const float ax = draw(), ay = draw(), az = draw();
  EXPECT_FLOAT_EQ(p[2].x, 4.0f + ax * 4.0f * 0.5f);
  EXPECT_FLOAT_EQ(p[2].y, 2.0f + ay * 4.0f);
  // A zero scale cancels the offset, yet the z draw is still consumed.
  EXPECT_EQ(p[2].z, 0.0f) << az;
  const float bx = draw(), by = draw();
  // Discards the z draw to keep the copy in step.
  draw();
  EXPECT_FLOAT_EQ(p[1].x, p[2].x * 0.5f + bx * 2.0f * 0.5f);
  EXPECT_FLOAT_EQ(p[1].y, p[2].y * 0.5f + by * 2.0f);
  const float cx = draw();
  draw();
  draw();
  EXPECT_FLOAT_EQ(p[3].x, (p[2].x + 8.0f) * 0.5f + cx * 2.0f * 0.5f);
  EXPECT_EQ(random.randomChannelState(kRandomTerrain), copy.randomChannelState(kRandomTerrain));
}

}  // namespace

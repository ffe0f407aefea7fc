// Position-keyed noise: the hash against one step of the terrain generator
// (the same minimal standard step), its range, and the displacement's cells,
// bounds, sign and determinism.
#include "geometry/mesh/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/random_channels.h"

namespace {

using core::Vector3;
using geometry::noiseDisplace;
using geometry::noiseHash;

// The generator's value for a channel whose stored state is the input,
// mapped from (0, 1] onto (-1, 1].
float generatorStep(int32_t input) {
  core::RandomChannel channel;
  // The cast keeps the bit pattern of a negative input, as the channel state is unsigned.
  channel.state = static_cast<uint32_t>(input);
  return core::drawRandomChannel(channel) * 2.0f - 1.0f;
}

TEST(NoiseHash, KnownValuesAndTheGeneratorStep) {
  // This input is checked by value, at the closed lower end of the range, and not against
  // generatorStep.
  EXPECT_EQ(noiseHash(123459876), -1.0f) << "k = 0";
  EXPECT_NEAR(noiseHash(0), -0.5148434f, 5e-8f);
  // The list takes both signs, both limits of int32_t and the neighbour of the k = 0 input. The
  // comparison is exact, so the hash has to round as the generator does.
  for (int32_t input : {1, -1, 42, 127773, -127773, 2147483647, -2147483647 - 1, 123459877, 987654321, -5551212}) {
    EXPECT_EQ(noiseHash(input), generatorStep(input)) << input;
  }
  // One of the few inputs whose remainder rounds to 2^31 as a float: the
  // generator's value reaches 1, the hash stays below it.
  EXPECT_EQ(generatorStep(-2147436234), 1.0f);
  // This is the largest float below 1, which keeps the upper end of the range open.
  EXPECT_EQ(noiseHash(-2147436234), 0.99999994f);
}

TEST(NoiseHash, EveryResultLiesInMinusOneToOne) {
  // A million inputs spread over the whole 32-bit range, and the first ones.
  float lowest = 1.0f, highest = -1.0f;
  // The product needs 64 bits before it is cut to 32. A thousand steps of 4294967 fall 296 short
  // of 2^32, so each lap through the range meets other inputs than the lap before.
  for (int64_t k = 0; k < 1000000; ++k) {
    for (int32_t input : {static_cast<int32_t>(static_cast<uint32_t>(k * 4294967ll + 17)), static_cast<int32_t>(k)}) {
      const float h = noiseHash(input);
      ASSERT_GE(h, -1.0f) << input;
      ASSERT_LT(h, 1.0f) << input;
      lowest = std::min(lowest, h);
      highest = std::max(highest, h);
    }
  }
  // The bounds in the loop would also hold for a constant, so these two lines ask that the values
  // come close to both ends.
  EXPECT_LT(lowest, -0.999f);
  EXPECT_GT(highest, 0.999f);
}

// For a cell (x, y, z) the three hash inputs are x + 2y + 3z, 3x + y + 2z and 2x + 3y + z. The
// coarse cell (0, 1, 1) gives 5, 3 and 4, which are then multiplied by a constant per axis. The
// fine cell is not multiplied: 1000001 + 4000028 + 9000027 = 14000056.
TEST(NoiseDisplace, UsesTheCoarseAndFineCellsOfThePointBeforeItMoves) {
  // Coarse cells (0, 1, 1); fine cells (1000001, 2000014, 3000009).
  const float ax = noiseHash(10000001 * 5), ay = noiseHash(10000007 * 3), az = noiseHash(10000003 * 4);
  const float bx = noiseHash(14000056), by = noiseHash(11000035), bz = noiseHash(11000053);
  // Coarse and fine noise count half each, so every component stays within -1 and 1.
  const float dx = 0.5f * ax + 0.5f * bx, dy = 0.5f * ay + 0.5f * by, dz = 0.5f * az + 0.5f * bz;
  Vector3 p{1.0f, 2.0f, 3.0f}, n{0.0f, 1.0f, 0.0f};
  noiseDisplace(p, n, 0.8f);
  // The offset is half the amplitude times the noise, here 0.8 / 2 = 0.4.
  EXPECT_FLOAT_EQ(p.x, 1.0f + dx * 0.4f);
  EXPECT_FLOAT_EQ(p.y, 2.0f + dy * 0.4f);
  EXPECT_FLOAT_EQ(p.z, 3.0f + dz * 0.4f);
  // The normal is tilted by half the noise without the amplitude, then divided by its new length.
  const float length = std::sqrt(0.25f * dx * dx + (1.0f + 0.5f * dy) * (1.0f + 0.5f * dy) + 0.25f * dz * dz);
  EXPECT_NEAR(n.x, 0.5f * dx / length, 1e-6f);
  EXPECT_NEAR(n.y, (1.0f + 0.5f * dy) / length, 1e-6f);
  EXPECT_NEAR(n.z, 0.5f * dz / length, 1e-6f);
}

TEST(NoiseDisplace, EqualPointsMoveEquallyWithinHalfTheAmplitude) {
  const float amplitude = 0.6f;
  for (int k = 0; k < 2000; ++k) {
    // The starts run through negative and positive coordinates, with x from -90 to about 184.
    const Vector3 start{k * 0.137f - 90.0f, std::sin(k * 0.1f) * 7.0f, k * -0.0731f};
    Vector3 p1 = start, p2 = start, n1{0.0f, 1.0f, 0.0f}, n2{0.0f, 1.0f, 0.0f};
    noiseDisplace(p1, n1, amplitude);
    noiseDisplace(p2, n2, amplitude);
    // The comparison is bit for bit: a point shared by two pieces of a mesh must land in one place
    // when both use the same amplitude, or a crack opens.
    ASSERT_EQ(std::memcmp(&p1, &p2, sizeof p1), 0) << k;
    ASSERT_EQ(std::memcmp(&n1, &n2, sizeof n1), 0) << k;
    ASSERT_LE(std::fabs(p1.x - start.x), amplitude / 2) << k;
    ASSERT_LE(std::fabs(p1.y - start.y), amplitude / 2) << k;
    ASSERT_LE(std::fabs(p1.z - start.z), amplitude / 2) << k;
  }
}

TEST(NoiseDisplace, ZeroAmplitudeStillGivesAUnitNormalAndANegativeOneMovesBack) {
  // The normal starts with length 3, so a length of 1 afterwards shows that it is normalised even
  // when the point does not move.
  Vector3 p{3.5f, -1.25f, 8.0f}, n{0.0f, 3.0f, 0.0f};
  noiseDisplace(p, n, 0.0f);
  EXPECT_EQ(p.x, 3.5f);
  EXPECT_EQ(p.y, -1.25f);
  EXPECT_EQ(p.z, 8.0f);
  EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-6f);

  // The copies are made before either call, so both points start in the same cells and get the
  // same noise.
  Vector3 up{3.5f, -1.25f, 8.0f}, down = up, nu{0.0f, 1.0f, 0.0f}, nd = nu;
  noiseDisplace(up, nu, 0.5f);
  noiseDisplace(down, nd, -0.5f);
  // The tolerance is about one float step at 8, since the moved coordinates are rounded before the
  // start is subtracted.
  EXPECT_NEAR(down.x - 3.5f, -(up.x - 3.5f), 1e-6f);
  EXPECT_NEAR(down.z - 8.0f, -(up.z - 8.0f), 1e-6f);
  // Without this the mirrored comparison would also pass if neither point had moved.
  EXPECT_NE(up.z, 8.0f);
  EXPECT_EQ(std::memcmp(&nu, &nd, sizeof nu), 0) << "the tilt does not depend on the amplitude";
}

TEST(NoiseDisplace, PointsBeyondTheFineGridGiveAFixedFiniteResult) {
  // A coordinate of 1e6 already gives a fine cell near 1e12, far past 32 bits, and the second
  // point lies close to the largest float.
  for (const Vector3 start : {Vector3{5000.0f, -1e6f, 3e9f}, Vector3{-3.4e38f, 3.4e38f, 1e30f}}) {
    Vector3 p1 = start, p2 = start, n1{0.0f, 1.0f, 0.0f}, n2 = n1;
    noiseDisplace(p1, n1, 1.0f);
    noiseDisplace(p2, n2, 1.0f);
    EXPECT_EQ(std::memcmp(&p1, &p2, sizeof p1), 0);
    EXPECT_TRUE(std::isfinite(n1.x) && std::isfinite(n1.y) && std::isfinite(n1.z));
    // Near 5000 the limit is half the amplitude, 0.5; for huge coordinates a relative limit takes
    // over.
    EXPECT_LE(std::fabs(p1.x - start.x), std::max(0.5f, std::fabs(start.x) * 1e-6f));
  }
}

TEST(NoiseJitterPoint, FineCellsOfOneFactorBelowAThousand) {
  // 0.0015 x 999.99994 + 0.5 stays below 2 (x 1000 would reach it): cell (1, 0, 0).
  Vector3 p{0.0015f, 0.0f, 0.0f};
  // The jitter adds the hash times the whole amplitude, where noiseDisplace takes half of it. Cell
  // (1, 0, 0) gives the hash factors 1, 3 and 2.
  geometry::noiseJitterPoint(p, 0.1f);
  EXPECT_FLOAT_EQ(p.x, 0.0015f + noiseHash(10000001) * 0.1f);
  EXPECT_FLOAT_EQ(p.y, noiseHash(10000007 * 3) * 0.1f);
  EXPECT_FLOAT_EQ(p.z, noiseHash(10000003 * 2) * 0.1f);
}

TEST(NoiseDisplacePoints, EachEntryAsAloneAndWithoutNormalsOnlyThePoints) {
  Vector3 points[3] = {{0, 0, 0}, {1, 2, 3}, {-4, 5, 6}}, normals[3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  Vector3 bare[3] = {points[0], points[1], points[2]};
  Vector3 single[3] = {points[0], points[1], points[2]}, singleNormals[3] = {normals[0], normals[1], normals[2]};
  // The count argument is the last index, so 2 covers all three entries.
  geometry::noiseDisplacePoints(points, normals, 2, 0.4f);
  geometry::noiseDisplacePoints(bare, nullptr, 2, 0.4f);
  for (int i = 0; i < 3; ++i) {
    noiseDisplace(single[i], singleNormals[i], 0.4f);
    EXPECT_EQ(std::memcmp(&points[i], &single[i], sizeof(Vector3)), 0) << i;
    EXPECT_EQ(std::memcmp(&normals[i], &singleNormals[i], sizeof(Vector3)), 0) << i;
    EXPECT_EQ(std::memcmp(&bare[i], &single[i], sizeof(Vector3)), 0) << i;
  }
}

}  // namespace

// The one float-to-integer conversion of scaled positions: floor, then the
// low 32 bits, for every finite value.
#include "geometry/mesh/float_to_int.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FloorToWrappedInt, FloorsThenWrapsToThirtyTwoBits) {
  struct Case {
    double value;
    int32_t expected;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {1.5, 1},
      {-1.5, -2},
      {-1e-300, -1},
      {2147483647.5, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {-2147483649.0, 2147483647},
      {4294967301.25, 5},
      {1e20, 1661992960},
      {-1e20, -1661992960},
      {9223372036854775808.0, 0},  // 2^63: past int64, low bits by fmod
      {-9223372036854777856.0, -2048},
  };
  for (const Case& c : cases) EXPECT_EQ(geometry::floorToWrappedInt(c.value), c.expected) << c.value;
  EXPECT_EQ(geometry::floorToWrappedInt(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(geometry::floorToWrappedInt(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(geometry::floorToWrappedInt(-std::numeric_limits<double>::infinity()), 0);
}

}  // namespace

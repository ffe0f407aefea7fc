// The colours of an opening's two rows: the strip colour at the ends, lit
// under an open sky by the outline's solid angle, spread along each row.
#include "geometry/openings/opening_strips.h"

#include <gtest/gtest.h>

#include "geometry/mesh/solid_angle.h"
#include "tests/geometry/support/geometry_world.h"

namespace {

using core::Color4;
using core::Vector3;

struct OpeningStrips : testing::Test {
  geometry_testing::GeometryWorld w;
  world::Room& room = *w.instance->createRoom();
  geometry::PointRowBuffer a, b;
  // Walls of cap height 2 around a 12 x 8 box.
  const float box[6] = {0.0f, 0.0f, 0.0f, 12.0f, 4.0f, 8.0f};
  const float segment[4] = {2.0f, 3.0f, 2.0f, 0.5f};

  void SetUp() override {
    geometry_testing::rectangleOutline(box, segment, room.wallSegments);
    for (uint32_t i = 0; i <= 4; ++i) {
      a.points[i] = {6.0f, 0.0f, 1.0f + i};  // from the middle of the room towards a wall
      b.points[i] = {0.5f, 0.0f, 1.0f + i};  // along a wall
    }
    for (uint32_t i = 0; i <= 5; ++i) a.colours[i] = b.colours[i] = {9.0f, 9.0f, 9.0f, 9.0f};
  }
  geometry::PointRow rowA() { return a.row(4); }
  // Row B's own count is not read: the builders set only row A's.
  geometry::PointRow rowB() { return b.row(0); }
};

void expectColour(const Color4& c, float r, float g, float bl, float al, float tolerance = 1e-6f) {
  EXPECT_NEAR(c.r, r, tolerance);
  EXPECT_NEAR(c.g, g, tolerance);
  EXPECT_NEAR(c.b, bl, tolerance);
  EXPECT_NEAR(c.a, al, tolerance);
}

TEST_F(OpeningStrips, UnderACeilingTheEndsTakeTheTintWithAlphaOne) {
  std::fill(room.plan.stripColor, room.plan.stripColor + 4, 1.0f);
  geometry::PointRow ra = rowA(), rb = rowB();
  geometry::prepareOpeningStrips(room, ra, rb);
  for (uint32_t i = 0; i <= 4; ++i) {
    expectColour(a.colours[i], 1, 1, 1, 1, 0.0f);
    expectColour(b.colours[i], 1, 1, 1, 1, 0.0f);
  }
  const float tint[4] = {0.5f, 0.25f, 1.0f, 0.3f};
  std::copy(tint, tint + 4, room.plan.stripColor);
  geometry::prepareOpeningStrips(room, ra, rb);
  expectColour(a.colours[0], 0.5f, 0.25f, 1.0f, 1.0f, 0.0f);
  expectColour(b.colours[2], 0.5f, 0.25f, 1.0f, 1.0f);
  expectColour(b.colours[4], 0.5f, 0.25f, 1.0f, 1.0f, 0.0f);
  EXPECT_EQ(b.colours[5].r, 9.0f) << "nothing past the last entry";
}

TEST_F(OpeningStrips, UnderTheSkyTheOutlinesSolidAngleLightsEachEnd) {
  room.plan.ceilingStyle = world::kCeilingNone;
  const float tint[4] = {0.8f, 0.6f, 0.4f, 1.0f};
  std::copy(tint, tint + 4, room.plan.stripColor);
  geometry::PointRow ra = rowA(), rb = rowB();
  geometry::prepareOpeningStrips(room, ra, rb);

  // The wall starts of the outline, each raised by its cap height plus 3.
  const Vector3 sky[4] = {{0, 5, 0}, {0, 5, 8}, {12, 5, 8}, {12, 5, 0}};
  for (const auto& [colours, points] : {std::pair{a.colours, a.points}, std::pair{b.colours, b.points}}) {
    for (uint32_t end : {0u, 4u}) {
      const float light = geometry::polygonSolidAngle(points[end], 4, sky);
      expectColour(colours[end], 0.8f * light, 0.6f * light, 0.4f * light, light);
    }
    for (uint32_t i = 1; i < 4; ++i) {
      const float t = float(i) / 4.0f;
      EXPECT_NEAR(colours[i].a, colours[0].a + (colours[4].a - colours[0].a) * t, 1e-6f) << i;
      EXPECT_NEAR(colours[i].r, colours[0].r + (colours[4].r - colours[0].r) * t, 1e-6f) << i;
    }
  }
  // An end under the middle of the outline sees more sky than one beside a wall.
  EXPECT_GT(a.colours[0].a, b.colours[0].a + 0.1f) << a.colours[0].a << " " << b.colours[0].a;
  EXPECT_GT(a.colours[0].a, 0.5f);
  EXPECT_LT(a.colours[0].a, 2.0f);
}

}  // namespace

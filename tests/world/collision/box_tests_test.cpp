/*
 * Checks the box geometry against tables of worked cases: overlap, containment, offsets, rays,
 * sphere pushes and bounces, then rays and sweeps against boxes placed by a matrix. A box is its
 * min and max corners, and a ray is an origin and a direction whose length sets the unit of t.
 * Outputs are often filled beforehand with a value no answer uses, such as -7 or 9, to tell a
 * written result from an untouched one. The closing tests record what a box draw sends to the
 * renderer and compare random bit picks with draws made on a copy of the global generator.
 */
#include "world/collision/box_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/random_channels.h"
#include "render/d3d9_renderer.h"

namespace {

using core::BoundingBox;
using core::Matrix;
using core::Vector3;

constexpr BoundingBox kUnit{{0, 0, 0}, {1, 1, 1}};
constexpr BoundingBox kRoom{{0, 0, 0}, {10, 10, 10}};

// The corners are taken as given, without sorting, so each min must be passed before its max.
BoundingBox box(float x0, float y0, float z0, float x1, float y1, float z1) { return {{x0, y0, z0}, {x1, y1, z1}}; }

// A tolerance of 0 demands the exact value, though -0 still equals 0; it suits results made only
// of exact sums and differences.
void expectVector(const Vector3& v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

TEST(BoxOverlap, IntervalsMeetInclusivelyOnEveryTestedAxis) {
  struct Case {
    const char* what;
    BoundingBox a, b;
    bool ignoreY;
    bool expected;
  };
  // The last case is a cross: A runs along x from -1 to 11 and B along y over the same range.
  // Neither holds a corner of the other, so a test of corners would miss them, while their
  // intervals meet on every axis.
  const Case cases[] = {
      {"boxes sharing a face overlap", kUnit, box(1, 0, 0, 2, 1, 1), false, true},
      {"boxes sharing an edge overlap", kUnit, box(1, 1, 0, 2, 2, 1), false, true},
      {"a gap on x separates", kUnit, box(1.01f, 0, 0, 2, 1, 1), false, false},
      {"a gap on z separates", kUnit, box(0, 0, 1.01f, 1, 1, 2), false, false},
      {"a gap on y separates", kUnit, box(0, 2, 0, 1, 3, 1), false, false},
      {"a gap on y is ignored on request", kUnit, box(0, 2, 0, 1, 3, 1), true, true},
      {"B inside A", kRoom, kUnit, false, true},
      {"A inside B", kUnit, kRoom, false, true},
      {"A crosses B without holding a corner", box(-1, 4, 4, 11, 6, 6), box(4, -1, 4, 6, 11, 6), false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(world::boxesOverlap(c.a, c.b, c.ignoreY), c.expected) << c.what;
}

TEST(BoxOverlap, InsetCountsOnlyAnEndOfAInsideB) {
  struct Case {
    const char* what;
    BoundingBox a, b;
    // Both boxes shrink by this on every side before they are compared. With 0.5, A's 0..3 becomes
    // 0.5..2.5 and B's 2..5 becomes 2.5..4.5, which still touch; B starting at 2.1 shrinks to 2.6
    // and is apart.
    float inset;
    bool expected;
  };
  const Case cases[] = {
      {"small A inside big B", box(1, 1, 1, 2, 2, 2), kRoom, 0.5f, true},
      {"small B strictly inside big A", kRoom, box(1, 1, 1, 2, 2, 2), 0.5f, false},
      {"face-sharing boxes are apart once shrunk", box(0, 0, 0, 2, 2, 2), box(2, 0, 0, 4, 2, 2), 0.5f, false},
      {"shrunk ends that touch still count", box(0, 0, 0, 3, 3, 3), box(2, 0, 0, 5, 3, 3), 0.5f, true},
      {"shrunk ends a little apart do not", box(0, 0, 0, 3, 3, 3), box(2.1f, 0, 0, 5, 3, 3), 0.5f, false},
      {"without inset a shared face counts", box(0, 0, 0, 2, 2, 2), box(2, 0, 0, 4, 2, 2), 0.0f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world::boxesOverlapInset(c.a, c.b, false, c.inset), c.expected) << c.what;
  }
  // The room lookup behind a portal ignores heights.
  EXPECT_TRUE(world::boxesOverlapInset(box(1, 50, 1, 2, 60, 2), kRoom, true, 0.5f));
  // With heights counted, A's y range shrinks to 50.5..59.5 and the room's to 0.5..9.5, so they
  // are apart although x and z agree.
  EXPECT_FALSE(world::boxesOverlapInset(box(1, 50, 1, 2, 60, 2), kRoom, false, 0.5f));
}

TEST(BoxPoints, ContainmentIsInclusiveAndClampingStopsAtTheMargin) {
  EXPECT_TRUE(world::boxContainsPoint(kUnit, {1, 0.5f, 0.5f}));
  EXPECT_TRUE(world::boxContainsPoint(kUnit, {0, 0, 0}));
  EXPECT_TRUE(world::boxContainsPoint(kUnit, {1, 1, 1}));
  EXPECT_FALSE(world::boxContainsPoint(kUnit, {0.5f, 1.001f, 0.5f}));
  EXPECT_FALSE(world::boxContainsPoint(kUnit, {0.5f, 0.5f, -0.001f}));

  struct Case {
    Vector3 in;
    Vector3 out;
    bool moved;
  };
  // With a margin of 1 each coordinate is held to 1..9. The flag reports a change on any axis, and
  // (-3, 12, 5) is corrected on two at once.
  const Case cases[] = {
      {{1, 1, 1}, {1, 1, 1}, false},  // exactly min + margin stays
      {{9, 9, 9}, {9, 9, 9}, false},  // exactly max - margin stays
      {{0.5f, 5, 5}, {1, 5, 5}, true}, {{5, 9.5f, 5}, {5, 9, 5}, true}, {{-3, 12, 5}, {1, 9, 5}, true},
  };
  for (const Case& c : cases) {
    Vector3 p = c.in;
    EXPECT_EQ(world::clampPointIntoBox(kRoom, p, {1, 1, 1}), c.moved) << c.in.x << " " << c.in.y;
    expectVector(p, c.out.x, c.out.y, c.out.z, 0.0f);
  }
}

TEST(BoxPoints, OffsetsNameTheOutsideDistanceOrTheNearestFace) {
  Vector3 o;
  // Each axis gives its signed distance past the nearer face, or 0 within the slab: x is -1 - 0 =
  // -1, y is 0, z is 12 - 10 = 2.
  world::boxOutsideOffset(kRoom, {-1, 5, 12}, o);
  expectVector(o, -1, 0, 2, 0.0f);
  world::boxOutsideOffset(kRoom, {5, 5, 5}, o);
  expectVector(o, 0, 0, 0, 0.0f);

  struct Case {
    const char* what;
    Vector3 p;
    Vector3 expected;
  };
  // The offset is the point minus the face, so subtracting it lands on the face: at y = 9 the max
  // face gives 9 - 10 = -1, and 9 + 1 = 10. On a tie the face looked at first is kept, which makes
  // the result predictable at the centre.
  const Case nearest[] = {
      {"all six equal: the first (min x) keeps the tie", {5, 5, 5}, {5, 0, 0}},
      {"min x and max y equal: min x keeps it", {1, 9, 5}, {1, 0, 0}},
      {"max y alone nearest", {2, 9, 5}, {0, -1, 0}},
      {"min z nearest", {5, 5, 0.5f}, {0, 0, 0.5f}},
      {"max z nearest", {5, 4, 9.75f}, {0, 0, -0.25f}},
  };
  for (const Case& c : nearest) {
    world::boxNearestFaceOffset(kRoom, c.p, o);
    expectVector(o, c.expected.x, c.expected.y, c.expected.z, 0.0f);
    world::boxOffsetOfPoint(kRoom, c.p, o);  // inside: the same answer
    expectVector(o, c.expected.x, c.expected.y, c.expected.z, 0.0f);
  }
  // Outside the box the same function switches to the outside distance: 11 - 10 = 1 on x.
  world::boxOffsetOfPoint(kRoom, {11, 5, 5}, o);
  expectVector(o, 1, 0, 0, 0.0f);
}

TEST(BoxRays, SlabTestMeetsInclusivelyAndKeepsTheRangeStrict) {
  struct Case {
    const char* what;
    Vector3 origin, direction;
    float lo, hi;
    bool expected;
  };
  // From x = -1 with direction 1 the unit box is entered at t = 1 and left at t = 2. A range
  // ending at 1 or starting at 2 therefore misses, since both comparisons are strict.
  const Case cases[] = {
      {"straight through", {-1, 0.5f, 0.5f}, {1, 0, 0}, 0, 10, true},
      {"entry must lie below hi", {-1, 0.5f, 0.5f}, {1, 0, 0}, 0, 1, false},
      {"exit must lie above lo", {-1, 0.5f, 0.5f}, {1, 0, 0}, 2, 10, false},
      {"pointing away", {-1, 0.5f, 0.5f}, {-1, 0, 0}, 0, 10, false},
      {"diagonal through an edge", {-1, 2, 0.5f}, {1, -1, 0}, 0, 10, true},
      {"touching a corner edge only", {-1, 3, 0.5f}, {1, -1, 0}, 0, 10, true},
      {"passing the corner edge", {-1, 3.01f, 0.5f}, {1, -1, 0}, 0, 10, false},
      {"zero x inside the x slab", {0.5f, 0.5f, -1}, {0, 0, 1}, 0, 10, true},
      {"zero x outside the x slab", {2, 0.5f, -1}, {0, 0, 1}, 0, 10, false},
      {"zero x on the min face plane", {0, 0.5f, -1}, {0, 0, 1}, 0, 10, true},
      {"zero x on the max face plane", {1, 0.5f, -1}, {0, 0, 1}, 0, 10, true},
      {"negative zero x on the max face plane", {1, 0.5f, -1}, {-0.0f, 0, 1}, 0, 10, true},
      {"no direction at all, inside", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 0, 10, true},
      {"no direction at all, outside", {2, 0.5f, 0.5f}, {0, 0, 0}, 0, 10, false},
  };
  for (const Case& c : cases) {
    // The direction comes before the origin in the call, while the tables list the origin first.
    // Both are vectors, so a swap would compile.
    EXPECT_EQ(world::rayHitsBox(kUnit, c.direction, c.origin, c.lo, c.hi), c.expected) << c.what;
  }
}

TEST(BoxRays, EntryIsTheLargestNearParameterAndNeverBehindTheOrigin) {
  struct Case {
    const char* what;
    Vector3 origin, direction;
    bool hits;
    float t;
  };
  // The ray is inside only once it has passed the near plane of every axis, so the largest near
  // value is the entry: from (-1, -0.5) along (1, 1), x is reached at 1 and y at 0.5, giving 1.
  // Halving the direction doubles t, as in the z case, where 2 units at 0.5 take 4.
  const Case cases[] = {
      {"entry through x", {-1, -0.5f, 0.5f}, {1, 1, 0}, true, 1},
      {"entry through y", {-0.5f, -1, 0.5f}, {1, 1, 0}, true, 1},
      {"entry through z, slower", {0.5f, 0.5f, -2}, {0, 0, 0.5f}, true, 4},
      {"from inside", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, false, 0},
      {"from a face, outward", {1, 0.5f, 0.5f}, {1, 0, 0}, false, 0},
      {"a miss", {-1, 2, 0.5f}, {1, 0, 0}, false, 0},
      {"zero x on the face plane gives a finite entry", {0, 0.5f, -1}, {0, 0, 1}, true, 1},
      {"no direction at a corner", {0, 0, 0}, {0, 0, 0}, false, 0},
      {"no direction, below the box on x", {-1, 0.5f, 0.5f}, {0, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    // An entry is never negative, so -7 cannot be mistaken for one. On a miss it must survive,
    // which lets a caller keep the value it passed in.
    float t = -7.0f;
    EXPECT_EQ(world::rayEntersBox(kUnit, c.direction, c.origin, t), c.hits) << c.what;
    EXPECT_FLOAT_EQ(t, c.hits ? c.t : -7.0f) << c.what << (c.hits ? "" : ": t untouched");
  }
}

TEST(BoxRays, ExitTakesLaterAxesOnlyWhenStrictlyEarlier) {
  struct Case {
    const char* what;
    Vector3 origin, direction;
    float t;
    Vector3 normal;
  };
  // The exit is the smallest far value: from the centre along (1, 2, 0), x is left at 0.5 and y at
  // 0.25, so y wins. The normal points back into the box, against the movement, so leaving through
  // max x gives (-1, 0, 0).
  const Case cases[] = {
      {"x and y tie: x", {0.5f, 0.5f, 0.5f}, {1, 1, 0}, 0.5f, {-1, 0, 0}},
      {"all three tie: x", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0.5f, {-1, 0, 0}},
      {"y and z tie after an unbounded x: y", {0.5f, 0.5f, 0.5f}, {0, 1, 1}, 0.5f, {0, -1, 0}},
      {"y earlier", {0.5f, 0.5f, 0.5f}, {1, 2, 0}, 0.25f, {0, -1, 0}},
      {"negative x", {0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 0.5f, {1, 0, 0}},
      {"negative z", {0.5f, 0.5f, 0.5f}, {0, 0, -1}, 0.5f, {0, 0, 1}},
      {"on a face plane with zero x", {1, 0.5f, 0.5f}, {0, 1, 0}, 0.5f, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    float t = 0.0f;
    Vector3 n{9, 9, 9};
    EXPECT_TRUE(world::rayExitFromBox(kUnit, c.direction, c.origin, t, n)) << c.what;
    EXPECT_FLOAT_EQ(t, c.t) << c.what;
    expectVector(n, c.normal.x, c.normal.y, c.normal.z, 0.0f);
  }
}

TEST(BoxRays, NormalIsTheLastFaceNamedInTheOrderXThenYThenZ) {
  struct Case {
    const char* what;
    Vector3 origin, direction;
    bool hits;
    float t;
    Vector3 normal;
  };
  // The normal follows the last face that narrowed the range, while t stays the entry. Along (1,
  // 0.4, 0), x is entered at 1 and left at 2, but y is left at 0.5 / 0.4 = 1.25, so the face
  // becomes +y with t still 1. At a slope of 0.1, y is left only at 5 and x keeps the normal.
  const Case cases[] = {
      {"x entry, positive", {-1, 0.5f, 0.5f}, {1, 0, 0}, true, 1, {-1, 0, 0}},
      {"x entry, negative", {2, 0.5f, 0.5f}, {-1, 0, 0}, true, 1, {1, 0, 0}},
      {"a slanted ray inside the y slab keeps x", {-1, 0.5f, 0.5f}, {1, 0.1f, 0}, true, 1, {-1, 0, 0}},
      {"an earlier y exit renames the face +y", {-1, 0.5f, 0.5f}, {1, 0.4f, 0}, true, 1, {0, 1, 0}},
      {"a z exit renames it +z", {-1, 0.5f, 0.5f}, {1, 0, 0.4f}, true, 1, {0, 0, 1}},
      {"a later z entry names -z", {-0.5f, 0.5f, -1}, {1, 0, 1}, true, 1, {0, 0, -1}},
      {"falling onto the top: y near, then y far", {0.5f, 2, 0.5f}, {0, -1, 0}, true, 1, {0, 1, 0}},
      {"rising into the floor: the y far wins too", {0.5f, -1, 0.5f}, {0, 1, 0}, true, 1, {0, 1, 0}},
      {"z alone: the far face is named last", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 1, {0, 0, 1}},
      {"a miss on y", {-1, 2, 0.5f}, {1, 0, 0}, false, 0, {}},
      {"from inside the near parameter is negative", {0.5f, 0.5f, 0.5f}, {1, 0, 0}, false, 0, {}},
      {"no direction at all", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, false, 0, {}},
      {"no direction, below the box on x", {-1, 0.5f, 0.5f}, {0, 0, 0}, false, 0, {}},
  };
  for (const Case& c : cases) {
    float t = -7.0f;
    Vector3 n{9, 9, 9};
    EXPECT_EQ(world::rayHitsBoxWithNormal(kUnit, c.direction, c.origin, t, n), c.hits) << c.what;
    // After a miss neither t nor the normal is compared, so these cases promise nothing about the
    // outputs then.
    if (!c.hits) continue;
    EXPECT_FLOAT_EQ(t, c.t) << c.what;
    EXPECT_EQ(n.x, c.normal.x) << c.what;
    EXPECT_EQ(n.y, c.normal.y) << c.what;
    EXPECT_EQ(n.z, c.normal.z) << c.what;
  }
}

TEST(BoxSpheres, PushesOutOfTheBoxAndSweepsLongMovements) {
  const Vector3 radius{0.25f, 0.25f, 0.25f};
  struct Case {
    const char* what;
    Vector3 start, end;
    bool pushed;
    Vector3 result, normal;
  };
  // The end position is tested against the radius: at x = 1.1 the gap to the face is 0.1, less
  // than 0.25, so the sphere moves out to 1.25. At x = 2 it stays where it is and the result is
  // false, yet the normal is still written.
  const Case cases[] = {
      {"start inside: out by the nearest face",
       {0.5f, 0.5f, 0.5f},
       {0.9f, 0.5f, 0.5f},
       true,
       {1.05f, 0.5f, 0.5f},
       {1, 0, 0}},
      {"end within the radius", {3, 0.5f, 0.5f}, {1.1f, 0.5f, 0.5f}, true, {1.25f, 0.5f, 0.5f}, {1, 0, 0}},
      {"end farther than the radius stays", {3, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, false, {2, 0.5f, 0.5f}, {1, 0, 0}},
      {"a fast pass through stops at the face", {3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, true, {1, 0.5f, 0.5f}, {0, 0, 0}},
      {"a fast pass above the top edge is caught by the radius",
       {3, 1.2f, 0.5f},
       {-2, 1.2f, 0.5f},
       true,
       {1, 1.25f, 0.5f},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // The end position is both input and output, so each case works on its own copy.
    Vector3 p = c.end;
    Vector3 n{9, 9, 9};
    EXPECT_EQ(world::pushSphereOutOfBox(kUnit, p, c.start, radius, n), c.pushed) << c.what;
    expectVector(p, c.result.x, c.result.y, c.result.z);
    expectVector(n, c.normal.x, c.normal.y, c.normal.z);
  }
}

TEST(BoxSpheres, AMovementOfExactlyTheThresholdIsNotSwept) {
  // The box is only 0.05 thick and both end points lie over 0.2 beyond it, outside the radius, so
  // nothing but the sweep can catch it. A movement of 0.35 is not swept and keeps its end; 0.36 is
  // swept and stops at the near face, x = 0.1.
  const BoundingBox thin = box(0.1f, 0, 0, 0.15f, 1, 1);
  const Vector3 radius{0.05f, 0.05f, 0.05f};
  const Vector3 start{0, 0.5f, 0.5f};
  struct Case {
    float move;
    bool pushed;
    float x;
  };
  const Case cases[] = {{0.35f, false, 0.35f}, {0.36f, true, 0.1f}};
  for (const Case& c : cases) {
    Vector3 p{c.move, 0.5f, 0.5f};
    Vector3 n;
    EXPECT_EQ(world::pushSphereOutOfBox(thin, p, start, radius, n), c.pushed) << c.move;
    EXPECT_NEAR(p.x, c.x, 1e-6f) << c.move;
  }
}

TEST(BoxBounce, FloorOnlyOnYAndTheLastCorrectedAxisGivesTheNormal) {
  struct Case {
    const char* what;
    Vector3 in;
    bool moved;
    Vector3 out, normal;
  };
  // A corrected coordinate lands 0.1 further in than the margin of 1: 0 + 1 + 0.1 = 1.1 at the low
  // side and 10 - 1 - 0.1 = 8.9 at the high side. Axes are corrected in the order x, y, z, each
  // overwriting the normal, which points into the room.
  const Case cases[] = {
      {"low x", {0.5f, 5, 5}, true, {1.1f, 5, 5}, {1, 0, 0}},
      {"high x", {9.5f, 5, 5}, true, {8.9f, 5, 5}, {-1, 0, 0}},
      {"below the floor", {5, 0.5f, 5}, true, {5, 1.1f, 5}, {0, 1, 0}},
      {"above the ceiling is left", {5, 9.5f, 5}, false, {5, 9.5f, 5}, {0, 0, 0}},
      {"three axes: z last", {0.5f, 0.5f, 9.5f}, true, {1.1f, 1.1f, 8.9f}, {0, 0, -1}},
      {"x and floor: y last", {9.5f, 0.5f, 5}, true, {8.9f, 1.1f, 5}, {0, 1, 0}},
      {"inside", {5, 5, 5}, false, {5, 5, 5}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector3 p = c.in;
    // The 9s show that the normal is reset to zero when nothing is corrected.
    Vector3 n{9, 9, 9};
    EXPECT_EQ(world::bounceInsideBox(kRoom, p, {1, 1, 1}, n), c.moved) << c.what;
    expectVector(p, c.out.x, c.out.y, c.out.z);
    expectVector(n, c.normal.x, c.normal.y, c.normal.z, 0.0f);
  }
}

// Box frame to world: local (x, y, z) goes to (z + 10, y, -x), times a scale.
Matrix turnedAndMoved(float scale) {
  Matrix m{};
  // With row vectors, each row is where one box axis goes: x to -z here, and z to +x two lines
  // below.
  m.m[0][2] = -scale;
  m.m[1][1] = scale;
  m.m[2][0] = scale;
  // The translation is not multiplied by the scale, so at scale 2 the unit box covers x 10..12.
  m.m[3][0] = 10;
  m.m[3][3] = 1;
  return m;
}

TEST(OrientedBoxes, RaysAndSweepsWorkInTheBoxFrame) {
  const Matrix m = turnedAndMoved(1);  // the unit box lies at x 10..11, z -1..0
  Vector3 point;
  // In the box frame the ray starts at (0.5, 0.5, 2) and runs along -z. It meets the face z = 1,
  // which goes back to world x = 11. The ray at world z = 0.5 has box x = -0.5 and passes beside
  // the box.
  ASSERT_TRUE(world::rayHitsOrientedBox(kUnit, m, {-1, 0, 0}, {12, 0.5f, -0.5f}, point));
  expectVector(point, 11, 0.5f, -0.5f);
  EXPECT_FALSE(world::rayHitsOrientedBox(kUnit, m, {-1, 0, 0}, {12, 0.5f, 0.5f}, point));

  Vector3 normal;
  // This variant takes the matrix after the direction and origin, unlike the call above. The face
  // hit is +z in the box frame, and the normal comes back turned to world +x.
  ASSERT_TRUE(world::rayHitsOrientedBoxWithNormal(kUnit, {-1, 0, 0}, {12, 0.5f, -0.5f}, m, point, normal));
  expectVector(point, 11, 0.5f, -0.5f);
  expectVector(normal, 1, 0, 0);

  struct Case {
    const char* what;
    float scale;
    Vector3 start, end, radii;
    float x;
  };
  const Case sweeps[] = {
      {"rigid", 1, {13, 0.5f, -0.5f}, {11.1f, 0.5f, -0.5f}, {0.25f, 0.25f, 0.25f}, 11.25f},
      // Twice the size: the box reaches x 12, and a world radius of 0.5 is 0.25 in the box frame.
      {"scaled", 2, {15, 1, -1}, {12.2f, 1, -1}, {0.5f, 0.5f, 0.5f}, 12.5f},
  };
  for (const Case& c : sweeps) {
    Vector3 end = c.end;
    // The push happens in the box frame and the result is carried back: in the scaled case the
    // sphere ends at box z = 1.25, and 10 + 2 * 1.25 = 12.5.
    EXPECT_TRUE(world::sweepBoxAgainstOrientedBox(kUnit, end, c.start, c.radii, turnedAndMoved(c.scale), normal))
        << c.what;
    expectVector(end, c.x, c.end.y, c.end.z, 1e-4f);
    expectVector(normal, 1, 0, 0);
  }
}

TEST(OrientedBoxes, TransformedBoxesHoldTheEightCornersAfterTheDivideByW) {
  BoundingBox b = kUnit;
  // Moving only the two stored corners would give (10, 0, 0) and (11, 1, -1), with z in the wrong
  // order; min and max have to be gathered anew from all the corners.
  world::transformBox(b, turnedAndMoved(1));
  expectVector(b.min, 10, 0, -1);
  expectVector(b.max, 11, 1, 0);

  Matrix projective{};
  for (int i = 0; i < 4; ++i) projective.m[i][i] = 1;
  projective.m[0][3] = 1;  // w = x + 1
  b = kUnit;
  world::transformBox(b, projective);
  expectVector(b.min, 0, 0, 0);
  expectVector(b.max, 0.5f, 1, 1);  // x = 1 divides by 2; the corner (0, 1, 1) keeps y and z
  b = box(1, 0, 0, 3, 2, 2);
  // The extremes come from different corners: the largest x is 3 / 4 = 0.75 on the far side, while
  // the largest y is 2 / 2 = 1 on the near side, where the divisor is smaller.
  world::transformBox(b, projective);  // x = 1 divides by 2, x = 3 by 4
  expectVector(b.min, 0.5f, 0, 0);
  expectVector(b.max, 0.75f, 1, 1);

  world::ExtentBoxList list;
  core::appendToArray(list, world::ExtentBox{kUnit, 7});
  core::appendToArray(list, world::ExtentBox{box(-1, -1, -1, 0, 0, 0), 9});
  Matrix move{};
  for (int i = 0; i < 4; ++i) move.m[i][i] = 1;
  move.m[3][0] = 1, move.m[3][1] = 2, move.m[3][2] = 3;
  // The boxes are changed in place, and each tag must stay with its own box.
  world::transformBoxList(list, move);
  expectVector(list.items[0].box.min, 1, 2, 3);
  expectVector(list.items[1].box.max, 1, 2, 3);
  EXPECT_EQ(list.items[0].tag, 7u);
  EXPECT_EQ(list.items[1].tag, 9u);
}

// Stands in for the renderer and flattens each call into 27 floats: 3 + 3 for the corners, 4 for
// the colour, 16 for the matrix and 1 for the flag. The values are copied because the pointers
// need not outlive the call.
struct BoxRecorder : render::D3D9Renderer {
  std::vector<std::vector<float>> boxes;  // min, max, colour, matrix, flag
  bool drawBox(const float* lo, const float* hi, const float* colour, const float* matrix, float flag) override {
    std::vector<float> v(lo, lo + 3);
    v.insert(v.end(), hi, hi + 3);
    v.insert(v.end(), colour, colour + 4);
    v.insert(v.end(), matrix, matrix + 16);
    v.push_back(flag);
    boxes.push_back(v);
    return true;
  }
};

TEST(BoxDrawing, DrawsTheEdgesWithTheIdentityMatrix) {
  BoxRecorder renderer;
  const float colour[4] = {1, 0.5f, 0.25f, 1};
  EXPECT_TRUE(world::drawBoundingBox(&renderer, box(1, 2, 3, 4, 5, 6), colour, 1.0f));
  ASSERT_EQ(renderer.boxes.size(), 1u);
  const std::vector<float> expected = {1, 2, 3, 4, 5, 6, 1, 0.5f, 0.25f, 1, 1, 0, 0,   0,
                                       0, 1, 0, 0, 0, 0, 1, 0,    0,     0, 0, 1, 1.0f};
  EXPECT_EQ(renderer.boxes[0], expected);
  // Without a renderer the call reports false and does not fail.
  EXPECT_FALSE(world::drawBoundingBox(nullptr, kUnit, colour, 0.0f));
}

TEST(RandomBits, OneBitOrNoneDrawsNothingAndSeveralDrawOnTheTerrainChannel) {
  core::RandomChannels& random = core::gRandomChannels();
  // A fixed seed makes the whole run repeatable, including the final check that every bit turned
  // up.
  random.initRandomChannel(core::kRandomTerrain, 12345, 0, 0);
  const uint32_t before = random.randomChannelState(core::kRandomTerrain);
  EXPECT_EQ(world::pickRandomBit(0), 0u);
  EXPECT_EQ(world::pickRandomBit(0x40), 0x40u);
  EXPECT_EQ(world::pickRandomBit(0x80000000u), 0x80000000u);
  // With no choice to make, the channel must not advance, or every later terrain draw from the
  // same seed would change.
  EXPECT_EQ(random.randomChannelState(core::kRandomTerrain), before);

  const uint32_t bits[] = {0x2, 0x8, 0x100};  // the set bits of 0x10A, lowest first
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 60; ++i) {
    // Drawing on a copy predicts the pick without advancing the real channel. The range 0..2
    // includes both ends, and k = 2 selects 0x100. Comparing the states afterwards shows that the
    // pick used up exactly this one draw.
    core::RandomChannels expected = random;  // the same draw, made on a copy
    const uint32_t k = expected.randomUnsigned(core::kRandomTerrain, 0, 2);
    ASSERT_LT(k, 3u);
    EXPECT_EQ(world::pickRandomBit(0x10A), bits[k]);
    EXPECT_EQ(random.randomChannelState(core::kRandomTerrain), expected.randomChannelState(core::kRandomTerrain));
    ++seen[k];
  }
  for (int count : seen) EXPECT_GT(count, 0) << "every bit can be picked";
}

}  // namespace

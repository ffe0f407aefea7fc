// The tunnel opening: its faces over blind and through holes, masonry
// walls and trims, with counts from its face table and its Terrain draws;
// the arcs on their circles; the ring's halves in their own writers; unset
// trim sizes; rays through and into it; rebuilds.
#include "geometry/openings/tunnel_opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "tests/geometry/openings/opening_test_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using geometry_testing::loftIndices;
using geometry_testing::loftVertices;
using geometry_testing::MeshCheck;
using geometry_testing::OpeningWorld;
using geometry_testing::rayHits;
using geometry_testing::SurfaceData;
using geometry_testing::terrainDraws;
using geometry_testing::TestBatch;

// Comparing with an empty list, instead of asking whether the faults are empty, makes a failing
// check print the faults themselves.
const std::vector<std::string> kNoFaults;
constexpr double kPi = 3.14159265358979;

// One case of the face table. rowSegments goes to the opening's faceRows and loftSegments to its
// faceColumns; the builder's step counts follow from these two.
struct Shape {
  bool blind, masonry, trims;
  uint32_t rowSegments, loftSegments;
};

// GoogleTest makes a new fixture for each test, so the room, the trim writers and the global
// profiles start fresh every time. Within one test they are shared, and a test that builds more
// than once has to clear the trims itself.
struct TunnelOpening : testing::Test {
  OpeningWorld o;
  TestBatch& vertical() { return o.trims[0]; }
  TestBatch& horizontal() { return o.trims[1]; }
  void clearTrims() {
    for (TestBatch& b : o.trims) b.writer.pendingVertices = b.writer.pendingIndices = 0;
  }
  // A round window: radius 0.5 about (1, 1.4) in the 2 m slot.
  static world::WallOpening opening(const Shape& s) {
    // The circle follows from the doorway's sizes: half the width of 1 is the radius 0.5, the top
    // at 1.9 less that radius puts the centre at 1.4, and the middle of the 2 m slot is x = 1.
    world::WallOpening op = OpeningWorld::doorway(64);
    op.openBack = s.blind ? 0 : 1;
    op.faceRows = s.rowSegments;
    op.faceColumns = s.loftSegments;
    if (s.trims) {
      OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
      OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, 0.1f, 0.05f, 0.1f);
    }
    return op;
  }
  bool build(world::WallOpening& op, TestBatch& wall) {
    return geometry::buildTunnelOpening(o.room, op, o.placement, o.span, 0.0f, wall.writer);
  }
};

// Works out the expected counts from the segment numbers and compares them with what was appended.
// For the first shape nA = nB = 3, nC = 2 and around = 12, which gives 48 + 24 + 21 vertices for
// the wall faces and 52 for the bore, 145 in all.
TEST_F(TunnelOpening, BuildsTheFacesOfItsTable) {
  const Shape shapes[] = {
      {false, false, false, 6, 6}, {true, false, false, 6, 6}, {true, false, true, 6, 6},   {false, false, true, 2, 2},
      {true, true, true, 6, 6},    {false, true, false, 4, 1}, {true, false, true, 10, 12},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "blind " << s.blind << " masonry " << s.masonry << " trims " << s.trims
                                    << " rows " << s.rowSegments << " loft " << s.loftSegments);
    // The style is set in both cases because the room is shared by all the shapes, and a masonry
    // pass would otherwise carry over into the next one.
    o.room.plan.openingStyle = s.masonry ? 0x10000000 : 2;
    clearTrims();
    world::WallOpening op = opening(s);
    TestBatch wall;
    // The draw counter runs on between shapes, so only its difference over one build can be
    // compared.
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(build(op, wall));
    // The lower limits matter for small inputs: one loft segment halves to 0 and is raised to nB =
    // 1, and its quarter is raised to nC = 2. A half circle takes around steps, two quarters of nA
    // + nB each.
    const uint32_t nA = std::max(1u, s.rowSegments / 2), nB = std::max(1u, s.loftSegments / 2);
    const uint32_t nC = std::max(2u, s.loftSegments / 4), around = 2 * (nA + nB);
    uint32_t vertices = 0, indices = 0;
    auto add = [&](uint32_t last, uint32_t steps, uint32_t times) {
      vertices += times * loftVertices(last, steps);
      indices += times * loftIndices(last, steps);
    };
    // Masonry walls get neither the faces around the circle nor the disc in this batch, even when
    // the opening is blind; the bore is then all that is left. With 4 rows and 1 loft segment that
    // is 2 * 7 * 2 = 28 vertices.
    if (!s.masonry) {
      add(nA, nC, 4);                  // 1, 2, 5, 6: beside the circle
      add(nB, nC, 2);                  // 3, 4: above it
      add(2 * nB, nC, 1);              // 7: below it
      if (s.blind) add(around, 1, 2);  // the disc's halves
    }
    add(around, 1, 2);  // the bore's halves
    EXPECT_EQ(wall.vertexCount(), vertices);
    EXPECT_EQ(wall.indexCount(), indices);
    // One draw for any build, and two more when the opening is both blind and trimmed. This holds
    // for masonry too, although its disc is missing from the wall batch.
    EXPECT_EQ(terrainDraws() - before, 1u + (s.blind && s.trims ? 2u : 0u));
    const SurfaceData data = wall.data();
    EXPECT_EQ(MeshCheck(data, wall.range()).basicFaults(), kNoFaults);
    // The ring: eight profile points swept 2 nAB steps, the upper half with the
    // head's profile, the lower with the side's; no threshold.
    EXPECT_EQ(horizontal().vertexCount(), s.trims ? loftVertices(7, around) : 0u);
    // With 6 and 6 segments each half has 8 * 13 = 104 vertices.
    EXPECT_EQ(vertical().vertexCount(), s.trims ? loftVertices(7, around) : 0u);
    EXPECT_EQ(o.trims[2].vertexCount(), 0u);
    for (TestBatch* t : {&vertical(), &horizontal()}) {
      const SurfaceData trim = t->data();
      EXPECT_EQ(MeshCheck(trim, t->range()).basicFaults(), kNoFaults);
    }
  }
}

TEST_F(TunnelOpening, ArcsLieOnTheirCirclesInQuarterSteps) {
  // Two row and loft segments: each quarter in two steps of pi / 4.
  world::WallOpening op = opening({true, false, true, 2, 2});
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  const SurfaceData data = wall.data();
  // R is the radius widened by the trim's 0.1. The depths below come from the sizes as well: the
  // bore starts at the trim depth of 0.05 and ends at the opening's depth of 0.25.
  const double cx = 1.0, cy = 1.4, r = 0.5, R = 0.6;
  auto hasVertex = [&](double x, double y, double z) {
    for (const render::LitVertex& v : data.vertices) {
      if (std::fabs(v.x - x) < 1e-5 && std::fabs(v.y - y) < 1e-5 && std::fabs(v.z - z) < 1e-5) return true;
    }
    return false;
  };
  // Eight angles of 45 degrees go once round the circle. For k = 1 the band's point is about
  // (1.424, 1.824).
  for (int k = 0; k < 8; ++k) {
    const double a = k * kPi / 4.0;
    EXPECT_TRUE(hasVertex(cx + R * std::cos(a), cy + R * std::sin(a), 0.0)) << "ring band at " << k;
    EXPECT_TRUE(hasVertex(cx + r * std::cos(a), cy + r * std::sin(a), 0.05)) << "bore mouth at " << k;
    EXPECT_TRUE(hasVertex(cx + r * std::cos(a), cy + r * std::sin(a), 0.25)) << "bore end at " << k;
  }
  // Every wall-face vertex lies outside the band; every bore vertex on the circle, its normal to the axis.
  for (const render::LitVertex& v : data.vertices) {
    const double d = std::hypot(v.x - cx, v.y - cy);
    // Vertices are sorted by position and normal, since the batch has no labels: z = 0 is the wall
    // face, and elsewhere a normal without a z part marks the bore. What remains belongs to the
    // disc and is not checked here.
    if (v.z == 0.0f) {
      EXPECT_GE(d, R - 1e-5) << v.x << "," << v.y;
    } else if (v.nz == 0.0f) {
      EXPECT_NEAR(d, r, 1e-5);
      // The normal points from the circle towards its centre: at (1.5, 1.4) it is (-1, 0).
      EXPECT_NEAR(v.nx, -(v.x - cx) / r, 1e-5);
      EXPECT_NEAR(v.ny, -(v.y - cy) / r, 1e-5);
    }
  }
  // The ring's halves: the upper above the centre, the lower below, out to R plus the profile.
  const geometry_testing::Bounds up = MeshCheck(horizontal().data(), horizontal().range()).bounds();
  const geometry_testing::Bounds low = MeshCheck(vertical().data(), vertical().range()).bounds();
  EXPECT_NEAR(up.min[1], cy, 1e-5);
  EXPECT_NEAR(low.max[1], cy, 1e-5);
  // The outer edge is 0.6 from the centre, so the upper half reaches y = 2.0 and the lower one
  // 0.8.
  EXPECT_NEAR(up.max[1], cy + r + 0.1, 1e-5);
  EXPECT_NEAR(low.min[1], cy - r - 0.1, 1e-5);
  float uMax = 0.0f;
  for (const render::LitVertex& v : horizontal().data().vertices) uMax = std::max(uMax, v.u);
  // Two row and two loft segments give 2 * (1 + 1) = 4 steps over the half ring, hence u up to 4.
  EXPECT_FLOAT_EQ(uMax, 4.0f) << "one repeat a step";
}

TEST_F(TunnelOpening, RaysPassThroughAndMeetADiscAtItsDepth) {
  for (bool blind : {false, true}) {
    SCOPED_TRACE(testing::Message() << "blind " << blind);
    world::WallOpening op = opening({blind, false, true, 6, 6});
    TestBatch wall;
    ASSERT_TRUE(build(op, wall));
    const SurfaceData data = wall.data();
    MeshCheck check(data, wall.range());
    // At x = 0.7 or 1.3 and y = 1.3 the ray is about 0.32 from the centre, well inside the radius
    // of 0.5. It starts at z = -1, so a disc at depth 0.25 is met after 1.25.
    for (float x : {1.0f, 0.7f, 1.3f}) {
      const std::vector<double> into = rayHits(check, {{x, 1.3f, -1.0f}, {0, 0, 1}});
      if (blind) {
        ASSERT_EQ(into.size(), 1u) << x;
        EXPECT_NEAR(into[0], 1.25, 1e-6);
      } else {
        EXPECT_TRUE(into.empty()) << x;
      }
    }
    // These heights are 0.9 and 1.1 from the centre, outside the band of 0.6, so the ray meets the
    // wall face once with or without a disc.
    for (float y : {0.5f, 2.5f}) EXPECT_EQ(rayHits(check, {{1.0f, y, -1.0f}, {0, 0, 1}}).size(), 1u) << y;
    // Down the bore's axis region: the top half, then the bottom half, from the mouth's depth on.
    const std::vector<double> down = rayHits(check, {{1.0f, 3.0f, 0.1f}, {0, -1, 0}});
    // The wall face and the disc are parallel to this ray and are skipped by rayHits, so a blind
    // opening also gives two hits. The exact distances need x = 1: each quarter has whole steps,
    // so a bore vertex lies on the circle straight above and below the centre, while between
    // vertices the flat pieces run inside it.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_NEAR(down[0], 3.0 - 1.9, 1e-5);
    EXPECT_NEAR(down[1], 3.0 - 0.9, 1e-5);
  }
}

TEST_F(TunnelOpening, UnsetTrimSizesGiveNoBandAndABoreFromTheFace) {
  world::WallOpening op = opening({false, false, false, 6, 6});
  OpeningWorld::setTrim(op, world::kOpeningArchVertical, -1.0f, -1.0f, -1.0f, -1.0f);
  OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, -1.0f, -1.0f, -1.0f, -1.0f);
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  // The local z axis points away from the room, so a vertex reaching into the room would bring
  // this minimum below 0.
  float zMin = 10.0f;
  for (const render::LitVertex& v : wall.data().vertices) {
    zMin = std::min(zMin, v.z);
    if (v.z == 0.0f) {
      // The limit is the bore radius itself, not the 0.6 of a trimmed opening: without a band the
      // wall face comes right up to the circle.
      EXPECT_GE(std::hypot(v.x - 1.0f, v.y - 1.4f), 0.5f - 1e-5f);
    }
  }
  EXPECT_FLOAT_EQ(zMin, 0.0f) << "nothing in the room";
  EXPECT_EQ(vertical().vertexCount() + horizontal().vertexCount(), 0u);
}

TEST_F(TunnelOpening, AMissingRoomTrimSkipsItsHalfOfTheRing) {
  world::WallOpening op = opening({false, false, true, 6, 6});
  // A count of 0 makes the profile source return false for this trim. The build must still succeed
  // and fill the other half.
  geometry_testing::gTestProfiles[world::kTrimArchVertical - 1].count = 0;
  TestBatch wall;
  EXPECT_TRUE(build(op, wall));
  EXPECT_GT(horizontal().vertexCount(), 0u);
  EXPECT_EQ(vertical().vertexCount(), 0u);
  // The first build filled the horizontal batch, so the check for zero below would fail on old
  // vertices without this.
  clearTrims();
  // The other way for a trim to be missing: its profile is there but the room has no writer for
  // it. Together with the profile removed above, neither half can now be built.
  o.room.trimBatches[world::kTrimArchHorizontal - 1] = nullptr;
  TestBatch again;
  EXPECT_TRUE(build(op, again));
  EXPECT_EQ(vertical().vertexCount() + horizontal().vertexCount(), 0u);
}

TEST_F(TunnelOpening, NoWallTextureOrAFullWriterFails) {
  // This shape needs 93 vertices around the circle, 52 for the disc and 52 for the bore, 197
  // together, so a writer of 100 is too small for it.
  geometry_testing::expectFailures(o, &geometry::buildTunnelOpening, opening({true, false, true, 6, 6}));
}

TEST_F(TunnelOpening, RebuildsFromTheSameStateAreByteForByteTheSame) {
  // Blind and trimmed is the case with three Terrain draws, so the comparison covers the two extra
  // draws as well.
  world::WallOpening op = opening({true, false, true, 6, 6});
  op.closedEdges = 0xf;
  // The mask 3 asks for both ring halves to be present and equal, besides the wall.
  geometry_testing::expectSameRebuilds(o, &geometry::buildTunnelOpening, op, 3);
}

}  // namespace

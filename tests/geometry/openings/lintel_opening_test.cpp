// The lintel opening: its faces over sills, heights, blind and through
// openings, masonry walls and trims, with counts from its face table and
// the Terrain draws in order; the back face, the beam and its texture
// repeats; unset trim sizes; rays through and into it; rebuilds.
#include "geometry/openings/lintel_opening.h"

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

const std::vector<std::string> kNoFaults;

struct Shape {
  bool blind, masonry, trims;
  float sill, height;
  uint32_t loftSegments;
};

struct Counts {
  uint32_t vertices = 0, indices = 0, draws = 1;
  void add(uint32_t last, uint32_t steps, uint32_t times = 1) {
    vertices += times * loftVertices(last, steps);
    indices += times * loftIndices(last, steps);
  }
};

// Six row segments: nA = 3; nB = loft / 2; nC = max(2, loft / 4). The panel is 3 high.
Counts lintelCounts(const Shape& s) {
  const uint32_t nA = 3, nB = std::max(1u, s.loftSegments / 2), nC = std::max(2u, s.loftSegments / 4);
  Counts c;
  if (!s.masonry) {
    c.add(nA, nC, 4);                      // 1, 2, 4, 5: beside the band
    c.add(2 * nB, nC);                     // 3: above it
    if (s.sill > 0.0f) c.add(nC, 2 * nB);  // 6: below the sill
    if (s.blind) c.add(nA, nB);            // 8: the back face
  }
  c.add(1, 2 * nB);                                   // 7: the threshold
  if (s.height != 3.0f) c.add(1, 2 * nB), ++c.draws;  // 9: the soffit and its dirt cell
  c.add(nA, 1, 2);                                    // 10, 11: the reveals
  c.draws += 2;
  if (s.blind && s.trims) c.draws += 2;  // the back face's offsets
  if (s.trims) ++c.draws;                // the beam's dirt cell
  return c;
}

struct LintelOpening : testing::Test {
  OpeningWorld o;
  TestBatch& vertical() { return o.trims[0]; }
  TestBatch& horizontal() { return o.trims[1]; }
  void clearTrims() {
    for (TestBatch& b : o.trims) b.writer.pendingVertices = b.writer.pendingIndices = 0;
  }
  static world::WallOpening opening(const Shape& s) {
    world::WallOpening op = OpeningWorld::doorway(4);
    op.openBack = s.blind ? 0 : 1;
    op.sill = s.sill;
    op.archHeight = s.height;
    op.faceColumns = s.loftSegments;
    if (s.trims) OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
    return op;
  }
  bool build(world::WallOpening& op, TestBatch& wall) {
    return geometry::buildLintelOpening(o.room, op, o.placement, o.span, 0.0f, wall.writer);
  }
};

TEST_F(LintelOpening, BuildsTheFacesOfItsTable) {
  const Shape shapes[] = {
      {false, false, false, 0.0f, 1.9f, 6}, {true, false, false, 0.0f, 1.9f, 6}, {true, false, true, 0.5f, 1.9f, 6},
      {false, false, false, 0.0f, 3.0f, 6}, {true, true, true, 0.5f, 1.9f, 6},   {false, true, false, 0.0f, 3.0f, 1},
      {true, false, true, 0.5f, 2.0f, 12},  {true, false, false, 0.0f, 3.0f, 2},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "blind " << s.blind << " masonry " << s.masonry << " trims " << s.trims
                                    << " sill " << s.sill << " height " << s.height << " loft " << s.loftSegments);
    o.room.plan.openingStyle = s.masonry ? 0x10000000 : 2;
    clearTrims();
    world::WallOpening op = opening(s);
    TestBatch wall;
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(build(op, wall));
    const Counts c = lintelCounts(s);
    EXPECT_EQ(wall.vertexCount(), c.vertices);
    EXPECT_EQ(wall.indexCount(), c.indices);
    EXPECT_EQ(terrainDraws() - before, c.draws);
    const SurfaceData data = wall.data();
    EXPECT_EQ(MeshCheck(data, wall.range()).basicFaults(), kNoFaults);
    // The jambs of eight profile points up both sides, the beam across, each in its own writer.
    const uint32_t nB = std::max(1u, s.loftSegments / 2);
    EXPECT_EQ(vertical().vertexCount(), s.trims ? 2 * loftVertices(7, nB) : 0u);
    EXPECT_EQ(horizontal().vertexCount(), s.trims ? loftVertices(7, nB) : 0u);
    EXPECT_EQ(horizontal().indexCount(), s.trims ? loftIndices(7, nB) : 0u);
    EXPECT_EQ(o.trims[2].vertexCount(), 0u) << "no threshold from the builder itself";
    for (TestBatch* t : {&vertical(), &horizontal()}) {
      const SurfaceData trim = t->data();
      EXPECT_EQ(MeshCheck(trim, t->range()).basicFaults(), kNoFaults);
    }
  }
}

TEST_F(LintelOpening, RaysPassThroughAndMeetABlindOnesBackAtItsDepth) {
  for (bool blind : {false, true}) {
    SCOPED_TRACE(testing::Message() << "blind " << blind);
    world::WallOpening op = opening({blind, false, true, 0.5f, 1.2f, 6});
    TestBatch wall;
    ASSERT_TRUE(build(op, wall));
    const SurfaceData data = wall.data();
    MeshCheck check(data, wall.range());
    const std::vector<double> into = rayHits(check, {{1.0f, 1.0f, -1.0f}, {0, 0, 1}});
    if (blind) {
      ASSERT_EQ(into.size(), 1u);
      EXPECT_NEAR(into[0], 1.0 + 0.25, 1e-6);
    } else {
      EXPECT_TRUE(into.empty());
    }
    // The wall below the sill, beside the band and above it.
    for (float x : {1.0f, 0.2f}) {
      const float y = x == 1.0f ? 0.3f : 1.0f;
      const std::vector<double> wallHit = rayHits(check, {{x, y, -1.0f}, {0, 0, 1}});
      ASSERT_EQ(wallHit.size(), 1u) << x;
      EXPECT_NEAR(wallHit[0], 1.0, 1e-6);
    }
    EXPECT_EQ(rayHits(check, {{1.0f, 2.5f, -1.0f}, {0, 0, 1}}).size(), 1u);
    // Down through the soffit into the threshold, behind the frame's depth.
    const std::vector<double> down = rayHits(check, {{1.0f, 2.5f, 0.1f}, {0, -1, 0}});
    ASSERT_EQ(down.size(), 2u);
    EXPECT_NEAR(down[0], 2.5 - 1.7, 1e-6);
    EXPECT_NEAR(down[1], 2.5 - 0.5, 1e-6);
  }
}

TEST_F(LintelOpening, TheBackFaceMeetsTheSoffit) {
  // B = 0.5, H = 2: the back face runs from 0.5 to 2.5 at the depth, shaded on all four borders.
  world::WallOpening op = opening({true, false, false, 0.5f, 2.0f, 6});
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  float low = 10.0f, high = -10.0f, soffitY = 0.0f;
  for (const render::LitVertex& v : wall.data().vertices) {
    if (v.z == 0.25f && v.nz == -1.0f) low = std::min(low, v.y), high = std::max(high, v.y);
    if (v.ny == -1.0f) soffitY = v.y;
  }
  EXPECT_FLOAT_EQ(low, 0.5f);
  EXPECT_FLOAT_EQ(high, 2.5f);
  EXPECT_FLOAT_EQ(soffitY, 2.5f);
}

TEST_F(LintelOpening, TheBeamSpansTheBandWithWholeRepeats) {
  struct Case {
    float width, repeats;
  } cases[] = {{1.4f, 1.0f}, {0.3f, 1.0f}, {2.5f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width);
    clearTrims();
    world::WallOpening op = opening({false, false, true, 0.5f, 1.2f, 6});
    op.archWidth = c.width;
    op.pieceLength = 3.0f;
    TestBatch wall;
    ASSERT_TRUE(geometry::buildLintelOpening(o.room, op, o.placement, {3.0f, 0.0f, 0.0f}, 0.0f, wall.writer));
    const SurfaceData beam = horizontal().data();
    ASSERT_FALSE(beam.vertices.empty());
    float uMax = 0.0f, uMin = 10.0f;
    for (const render::LitVertex& v : beam.vertices) uMax = std::max(uMax, v.u), uMin = std::min(uMin, v.u);
    EXPECT_FLOAT_EQ(uMin, 0.0f);
    EXPECT_FLOAT_EQ(uMax, c.repeats);
    // Across the band (t0 0.1) and 1.25 t2 beyond; the profile 1.25 x high on the opening's top;
    // 1.25 x its 0.11 out of the wall, 1.05 x its 0.05 behind.
    const geometry_testing::Bounds b = MeshCheck(beam, horizontal().range()).bounds();
    EXPECT_NEAR(b.min[0], 1.5f - 0.5f * c.width - 0.1f - 0.125f, 1e-5f);
    EXPECT_NEAR(b.max[0], 1.5f + 0.5f * c.width + 0.1f + 0.125f, 1e-5f);
    EXPECT_NEAR(b.min[1], 1.7f - 0.125f, 1e-5f);
    EXPECT_NEAR(b.max[1], 1.7f + 0.125f, 1e-5f);
    EXPECT_NEAR(b.min[2], -1.25f * 0.11f, 1e-5f);
    EXPECT_NEAR(b.max[2], 1.05f * 0.05f, 1e-5f);
  }
}

TEST_F(LintelOpening, UnsetTrimSizesLeaveNoBandAndNoTrims) {
  // -1 sizes: the band is the opening's own outline, the threshold starts at the face.
  world::WallOpening op = opening({false, false, false, 0.5f, 1.2f, 6});
  OpeningWorld::setTrim(op, world::kOpeningArchVertical, -1.0f, -1.0f, -1.0f, -1.0f);
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  for (const render::LitVertex& v : wall.data().vertices) {
    if (v.z != 0.0f || v.nz != -1.0f) continue;
    const bool outside = v.x <= 0.5f + 1e-6f || v.x >= 1.5f - 1e-6f || v.y <= 0.5f + 1e-6f || v.y >= 1.7f - 1e-6f;
    EXPECT_TRUE(outside) << v.x << "," << v.y;
  }
  float nearest = 10.0f;
  for (const render::LitVertex& v : wall.data().vertices) {
    if (v.ny == 1.0f) nearest = std::min(nearest, v.z);
  }
  EXPECT_FLOAT_EQ(nearest, 0.0f);
  EXPECT_EQ(vertical().vertexCount() + horizontal().vertexCount(), 0u);
  // A size below the epsilon zeroes the other two even when they are set; a depth beyond D is cut to D.
  OpeningWorld::setTrim(op, world::kOpeningArchVertical, 1e-8f, 0.5f, 0.5f);
  TestBatch small;
  ASSERT_TRUE(build(op, small));
  EXPECT_EQ(vertical().vertexCount() + horizontal().vertexCount(), 0u);
  OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.9f, 0.0f);
  TestBatch deep;
  ASSERT_TRUE(build(op, deep));
  for (const render::LitVertex& v : deep.data().vertices) {
    if (v.ny == 1.0f || v.nx != 0.0f) {
      EXPECT_FLOAT_EQ(v.z, 0.25f) << "threshold and reveals of no depth";
    }
  }
}

TEST_F(LintelOpening, AMissingRoomTrimSkipsTheBeam) {
  world::WallOpening op = opening({false, false, true, 0.5f, 1.2f, 6});
  o.room.trimBatches[world::kTrimArchHorizontal - 1] = nullptr;
  TestBatch wall;
  EXPECT_TRUE(build(op, wall));
  EXPECT_GT(vertical().vertexCount(), 0u);
  EXPECT_EQ(horizontal().vertexCount(), 0u);
}

TEST_F(LintelOpening, NoWallTextureOrAFullWriterFails) {
  geometry_testing::expectFailures(o, &geometry::buildLintelOpening, opening({true, false, true, 0.0f, 1.9f, 6}));
}

TEST_F(LintelOpening, RebuildsFromTheSameStateAreByteForByteTheSame) {
  world::WallOpening op = opening({true, false, true, 0.5f, 1.9f, 6});
  op.closedEdges = 0xf;
  geometry_testing::expectSameRebuilds(o, &geometry::buildLintelOpening, op, 3);
}

}  // namespace

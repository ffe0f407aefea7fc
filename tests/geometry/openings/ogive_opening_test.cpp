// The ogive opening: its faces over sills, blind and through openings,
// masonry walls, trims and low loft counts, with counts from its face
// table and its Terrain draws; the worked apex and angles; the arcs on
// their circles; unset trim sizes; rays through and into it; rebuilds.
#include "geometry/openings/ogive_opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "tests/geometry/openings/opening_test_world.h"
#include "tests/geometry/surfaces/tiled_test_world.h"

namespace {

using core::Vector3;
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
  float sill;
  uint32_t loftSegments;
};

struct OgiveOpening : testing::Test {
  OpeningWorld o;
  TestBatch& vertical() { return o.trims[0]; }
  TestBatch& horizontal() { return o.trims[1]; }
  void clearTrims() {
    for (TestBatch& b : o.trims) b.writer.pendingVertices = b.writer.pendingIndices = 0;
  }
  // A doorway 1 wide, 1.9 high in the 2 m slot of a 3 m panel: springing at 1.034.
  static world::WallOpening opening(const Shape& s) {
    world::WallOpening op = OpeningWorld::doorway(32);
    op.openBack = s.blind ? 0 : 1;
    op.sill = s.sill;
    op.faceColumns = s.loftSegments;
    if (s.trims) {
      OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
      OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, 0.1f, 0.05f, 0.1f);
    }
    return op;
  }
  bool build(world::WallOpening& op, TestBatch& wall, const Vector3& span = {2.0f, 0.0f, 0.0f}) {
    return geometry::buildOgiveOpening(o.room, op, o.placement, span, 0.0f, wall.writer);
  }
};

TEST_F(OgiveOpening, BuildsTheFacesOfItsTable) {
  const Shape shapes[] = {
      {false, false, false, 0.0f, 6}, {true, false, false, 0.0f, 6},  {true, false, true, 0.5f, 6},
      {false, false, true, 0.0f, 8},  {true, true, true, 0.5f, 6},    {false, true, false, 0.0f, 1},
      {true, false, true, 0.0f, 1},   {false, false, true, 0.5f, 16}, {true, false, false, 0.0f, 4},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "blind " << s.blind << " masonry " << s.masonry << " trims " << s.trims
                                    << " sill " << s.sill << " loft " << s.loftSegments);
    o.room.plan.openingStyle = s.masonry ? 0x10000000 : 2;
    clearTrims();
    world::WallOpening op = opening(s);
    TestBatch wall;
    const uint32_t before = terrainDraws();
    ASSERT_TRUE(build(op, wall));
    const uint32_t nA = 3, nB = std::max(1u, s.loftSegments / 2), nAB = nA + nB;
    // Steps of the wall faces: a quarter of the loft segments, raised to 2 below
    // half the panel's height and whenever it would be 0 (the doorway reaches 1.9 of 3).
    uint32_t nS = s.loftSegments / 4;
    if (nS < 2 && (s.sill + 1.9f < 1.5f || nS == 0)) nS = 2;
    uint32_t vertices = 0, indices = 0;
    auto add = [&](uint32_t last, uint32_t steps, uint32_t times) {
      vertices += times * loftVertices(last, steps);
      indices += times * loftIndices(last, steps);
    };
    if (!s.masonry) {
      add(nA, nS, 4);                              // 1, 2, 5, 6
      add(nB, nS, 2);                              // 3, 4: to the apex
      if (s.sill > 0.0f) add(nS, 2 * nB, 1);       // 7: below the sill
      if (s.blind) add(nA, 2, 1), add(nAB, 1, 2);  // 9, 10: the back panel and its fans
    }
    add(1, 2 * nB, 1);  // 8: the threshold
    add(nAB, 1, 2);     // 11, 13: the soffits
    add(nA, 1, 2);      // 12, 14: the reveals
    EXPECT_EQ(wall.vertexCount(), vertices);
    EXPECT_EQ(wall.indexCount(), indices);
    EXPECT_EQ(terrainDraws() - before, 1u + (s.blind && s.trims ? 2u : 0u));
    const SurfaceData data = wall.data();
    EXPECT_EQ(MeshCheck(data, wall.range()).basicFaults(), kNoFaults);
    // Jambs of eight profile points in their writer, the arch trim along both arcs in its own.
    EXPECT_EQ(vertical().vertexCount(), s.trims ? 2 * loftVertices(7, nB) : 0u);
    EXPECT_EQ(horizontal().vertexCount(), s.trims ? 2 * loftVertices(7, nAB) : 0u);
    EXPECT_EQ(o.trims[2].vertexCount(), 0u);
    for (TestBatch* t : {&vertical(), &horizontal()}) {
      const SurfaceData trim = t->data();
      EXPECT_EQ(MeshCheck(trim, t->range()).basicFaults(), kNoFaults);
    }
  }
}

TEST_F(OgiveOpening, TheWorkedApexAndAngles) {
  // w = 4, W = 2, H = 3, B = 0, T = 0.25, nA = nB = 1: yS = 1.268, R = 2.25,
  // dA = 0.063045, aL = 2.586471, aR = 0.555121.
  world::WallOpening op = opening({true, false, false, 0.0f, 2});
  op.faceRows = 2;
  op.archWidth = 2.0f, op.archHeight = 3.0f, op.pieceHeight = 4.0f, op.pieceLength = 4.0f;
  OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, 0.25f, 0.0f, 0.0f);
  TestBatch wall;
  ASSERT_TRUE(build(op, wall, {4.0f, 0.0f, 0.0f}));
  const SurfaceData data = wall.data();
  auto hasVertex = [&](double x, double y, double z) {
    for (const render::LitVertex& v : data.vertices) {
      if (std::fabs(v.x - x) < 1e-5 && std::fabs(v.y - y) < 1e-5 && std::fabs(v.z - z) < 1e-5) return true;
    }
    return false;
  };
  const double yS = 1.268, R = 2.25;
  EXPECT_TRUE(hasVertex(2.0, 3.283564, 0.0)) << "the outer apex";
  EXPECT_TRUE(hasVertex(3.0 + R * std::cos(2.586471), yS + R * std::sin(2.586471), 0.0)) << "aL";
  EXPECT_TRUE(hasVertex(1.0 + R * std::cos(0.555121), yS + R * std::sin(0.555121), 0.0)) << "aR";
  EXPECT_TRUE(hasVertex(2.111111, 3.059613, 0.25)) << "the inner left arc's end";
  EXPECT_TRUE(hasVertex(2.0, 3.059613, 0.25)) << "the left fan's end";
  EXPECT_TRUE(hasVertex(4.0 - 2.111111, 3.059613, 0.25)) << "the inner right arc's end";
  // Every soffit vertex lies on its arc: the left one about the right springing point.
  int soffit = 0;
  for (const render::LitVertex& v : data.vertices) {
    if (v.ny > -1e-6f || v.nz != 0.0f) continue;
    const double cx = v.nx > 0.0f ? 3.0 : 1.0;
    EXPECT_NEAR(std::hypot(v.x - cx, v.y - yS), 2.0, 1e-5);
    ++soffit;
  }
  EXPECT_EQ(soffit, 2 * 2 * 2);  // the springing entries' normals are level
}

TEST_F(OgiveOpening, WithoutATrimTheApexIsTheArcsMeeting) {
  world::WallOpening op = opening({false, false, false, 0.0f, 6});
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  // Springing at 1.9 - 0.866; apex W sin(120 degrees) above it.
  const float yS = 1.9f - 0.866f;
  float top = 0.0f;
  for (const render::LitVertex& v : wall.data().vertices) {
    if (v.z > 0.0f) top = std::max(top, v.y);
  }
  EXPECT_NEAR(top, yS + 0.8660254f, 1e-5f);
}

TEST_F(OgiveOpening, RaysPassThroughAndMeetABlindOnesBackAtItsDepth) {
  for (bool blind : {false, true}) {
    SCOPED_TRACE(testing::Message() << "blind " << blind);
    world::WallOpening op = opening({blind, false, true, 0.0f, 6});
    TestBatch wall;
    ASSERT_TRUE(build(op, wall));
    const SurfaceData data = wall.data();
    MeshCheck check(data, wall.range());
    for (const Vector3& p : {Vector3{1.0f, 0.5f, -1.0f}, Vector3{1.0f, 1.8f, -1.0f}, Vector3{0.7f, 1.2f, -1.0f}}) {
      const std::vector<double> into = rayHits(check, {{p.x, p.y, p.z}, {0, 0, 1}});
      if (blind) {
        ASSERT_EQ(into.size(), 1u) << p.x << "," << p.y;
        EXPECT_NEAR(into[0], 1.25, 1e-6);
      } else {
        EXPECT_TRUE(into.empty()) << p.x << "," << p.y;
      }
    }
    for (const Vector3& p : {Vector3{1.0f, 2.6f, -1.0f}, Vector3{0.2f, 1.0f, -1.0f}}) {
      const std::vector<double> hits = rayHits(check, {{p.x, p.y, p.z}, {0, 0, 1}});
      ASSERT_EQ(hits.size(), 1u) << p.x << "," << p.y;
      EXPECT_NEAR(hits[0], 1.0, 1e-6);
    }
  }
}

TEST_F(OgiveOpening, UnsetTrimSizesAndNarrowArchesStayFinite) {
  // -1 sizes read as none: R = W, no NaN for W below 2, the threshold from the face.
  for (float width : {1.5f, 1.0f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    world::WallOpening op = opening({true, false, false, 0.0f, 6});
    op.archWidth = width;
    OpeningWorld::setTrim(op, world::kOpeningArchVertical, -1.0f, -1.0f, -1.0f, -1.0f);
    OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, -1.0f, -1.0f, -1.0f, -1.0f);
    TestBatch wall;
    ASSERT_TRUE(build(op, wall));
    const SurfaceData data = wall.data();
    MeshCheck check(data, wall.range());
    EXPECT_EQ(check.finiteValues(), kNoFaults);
    EXPECT_EQ(check.windingAgainstNormals(), kNoFaults);
    EXPECT_FLOAT_EQ(check.bounds().min[2], 0.0f) << "nothing in the room";
    EXPECT_EQ(vertical().vertexCount() + horizontal().vertexCount(), 0u);
  }
  // A zero-width arch and trim: no overshoot.
  world::WallOpening op = opening({true, false, false, 0.0f, 6});
  op.archWidth = 0.0f;
  TestBatch wall;
  ASSERT_TRUE(build(op, wall));
  const SurfaceData data = wall.data();
  EXPECT_EQ(MeshCheck(data, wall.range()).finiteValues(), kNoFaults);
}

TEST_F(OgiveOpening, AMissingRoomTrimSkipsTheArchTrim) {
  world::WallOpening op = opening({false, false, true, 0.0f, 6});
  o.room.trimBatches[world::kTrimArchHorizontal - 1] = nullptr;
  TestBatch wall;
  EXPECT_TRUE(build(op, wall));
  EXPECT_GT(vertical().vertexCount(), 0u);
  EXPECT_EQ(horizontal().vertexCount(), 0u);
}

TEST_F(OgiveOpening, NoWallTextureOrAFullWriterFails) {
  geometry_testing::expectFailures(o, &geometry::buildOgiveOpening, opening({true, false, true, 0.0f, 6}));
}

TEST_F(OgiveOpening, RebuildsFromTheSameStateAreByteForByteTheSame) {
  world::WallOpening op = opening({true, false, true, 0.5f, 6});
  op.closedEdges = 0xf;
  geometry_testing::expectSameRebuilds(o, &geometry::buildOgiveOpening, op, 3);
}

}  // namespace

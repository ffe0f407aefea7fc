// The barrel and bevel openings: their pieces over through and blind
// openings, sills, trims and masonry walls, with counts from the piece
// tables; their shapes, shading and texture coordinates; the random draws
// of a blind niche; rays through and into them; rebuilding byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/openings/barrel_opening.h"
#include "geometry/openings/bevel_opening.h"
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
constexpr float kPi = 3.14159265f;

using Builder = bool (*)(world::Room&, world::WallOpening&, const core::Matrix&, const core::Vector3&, float,
                         render::VertexBatchWriter&);

// One loft of a piece table: its row's segments and its steps.
struct Piece {
  uint32_t segments, steps;
};
struct Counts {
  uint32_t vertices = 0, indices = 0;
  void add(const Piece& p, uint32_t times = 1) {
    vertices += times * loftVertices(p.segments, p.steps);
    indices += times * loftIndices(p.segments, p.steps);
  }
};

struct Shape {
  bool blind, masonry, trims;
  float sill;
  uint32_t loftSegments;
};

// The barrel's pieces for six row segments: r2 = 3, c2 = loft / 2, c4 = max(2, loft / 4).
Counts barrelWall(const Shape& s) {
  const uint32_t r2 = 3, c2 = s.loftSegments / 2, c4 = std::max(2u, s.loftSegments / 4), arch = r2 + c2;
  Counts c;
  if (!s.masonry) {
    c.add({r2, c4}, 4);   // 1, 2, 5, 6: beside the opening
    c.add({c2, c4}, 2);   // 3, 4: above the arch
    c.add({c4, 2 * c2});  // 7: below the sill
    if (s.blind) {
      c.add({r2, 2});        // 9: the back wall
      c.add({2 * arch, 1});  // 10: the half disc
    }
  }
  c.add({1, 2 * c2});   // 8: the sill
  c.add({arch, 1}, 2);  // 11, 13: the soffits
  c.add({r2, 1}, 2);    // 12, 14: the jamb reveals
  return c;
}

// The bevel's pieces for six row segments: r2 = 3, c2 = loft / 2, c = max(1, loft / 4).
Counts bevelWall(const Shape& s) {
  const uint32_t r2 = 3, c2 = s.loftSegments / 2, c = std::max(1u, s.loftSegments / 4);
  Counts n;
  if (!s.masonry) {
    n.add({r2, c}, 4);                      // 1, 2, 4, 5
    n.add({2 * c2, c});                     // 3: above the head
    if (s.sill > 0.0f) n.add({c, 2 * c2});  // 6: below the sill
  }
  n.add({1, 2 * c2});                   // 7: the floor
  if (s.blind) n.add({r2, 2 * c2}, 2);  // 8, 9: the back wall, masonry or not
  n.add({1, 2 * c2});                   // 10: the head soffit
  n.add({r2, 1}, 4);                    // 11 to 14
  return n;
}

struct ArchedOpenings : testing::Test {
  OpeningWorld o;
  TestBatch& vertical() { return o.trims[0]; }
  TestBatch& horizontal() { return o.trims[1]; }

  static world::WallOpening opening(int32_t kind, const Shape& s) {
    world::WallOpening op = OpeningWorld::doorway(kind);
    op.openBack = s.blind ? 0 : 1;
    op.sill = s.sill;
    op.faceColumns = s.loftSegments;
    if (s.trims) {
      OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.05f, 0.1f);
      OpeningWorld::setTrim(op, world::kOpeningArchHorizontal, 0.1f, 0.05f, 0.1f);
    }
    return op;
  }
  void clearTrims() {
    for (TestBatch& b : o.trims) b.writer.pendingVertices = b.writer.pendingIndices = 0;
  }
};

TEST_F(ArchedOpenings, EachBuildsThePiecesOfItsTables) {
  const Shape shapes[] = {
      {false, false, false, 0.0f, 6}, {true, false, false, 0.0f, 6},  {false, false, true, 0.0f, 6},
      {true, false, true, 0.5f, 6},   {true, true, true, 0.5f, 6},    {false, true, false, 0.0f, 6},
      {true, false, true, 0.5f, 8},   {false, false, true, 0.0f, 12},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "blind " << s.blind << " masonry " << s.masonry << " trims " << s.trims
                                    << " sill " << s.sill << " loft " << s.loftSegments);
    o.room.plan.openingStyle = s.masonry ? 0x10000000 : 2;
    const uint32_t steps = std::max(1u, s.loftSegments / 2);
    // Builds the opening of that top kind afresh: its wall faces come to
    // the counts given and, like its trims, make a sound mesh.
    auto build = [&](decltype(&geometry::buildBarrelOpening) builder, int32_t topKind, const Counts& c) {
      clearTrims();
      TestBatch wall;
      world::WallOpening op = opening(topKind, s);
      ASSERT_TRUE(builder(o.room, op, o.placement, o.span, 0.0f, wall.writer));
      EXPECT_EQ(wall.vertexCount(), c.vertices);
      EXPECT_EQ(wall.indexCount(), c.indices);
      const SurfaceData data = wall.data();
      EXPECT_EQ(MeshCheck(data, wall.range()).basicFaults(), kNoFaults);
      for (TestBatch* t : {&vertical(), &horizontal()}) {
        const SurfaceData trim = t->data();
        EXPECT_EQ(MeshCheck(trim, t->range()).basicFaults(), kNoFaults);
      }
    };
    {
      SCOPED_TRACE("barrel");
      build(&geometry::buildBarrelOpening, 16, barrelWall(s));
      // The jambs of eight profile points; the head swept over 2 (3 + c2) steps.
      const uint32_t sweep = 2 * (3 + s.loftSegments / 2);
      EXPECT_EQ(vertical().vertexCount(), s.trims ? 2 * loftVertices(7, steps) : 0u);
      EXPECT_EQ(horizontal().vertexCount(), s.trims ? loftVertices(7, sweep) : 0u);
      EXPECT_EQ(horizontal().indexCount(), s.trims ? loftIndices(7, sweep) : 0u);
    }
    {
      SCOPED_TRACE("bevel");
      build(&geometry::buildBevelOpening, 8, bevelWall(s));
      // Jambs and the full-height side mouldings in one writer (r2 = 3 steps), the head in c2.
      EXPECT_EQ(vertical().vertexCount(), s.trims ? 2 * loftVertices(7, steps) + 2 * loftVertices(7, 3) : 0u);
      EXPECT_EQ(horizontal().vertexCount(), s.trims ? loftVertices(7, s.loftSegments / 2) : 0u);
    }
  }
}

TEST_F(ArchedOpenings, RaysPassThroughAnOpeningAndMeetABlindOnesBackAtItsDepth) {
  for (Builder build : {&geometry::buildBarrelOpening, &geometry::buildBevelOpening}) {
    for (bool blind : {false, true}) {
      SCOPED_TRACE(testing::Message() << (build == &geometry::buildBarrelOpening ? "barrel" : "bevel") << " blind "
                                      << blind);
      TestBatch wall;
      world::WallOpening op = opening(16, {blind, false, true, 0.0f, 6});
      ASSERT_TRUE(build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
      const SurfaceData data = wall.data();
      MeshCheck check(data, wall.range());
      // Into the opening at mid-height, and at the wall beside it.
      const std::vector<double> into = rayHits(check, {{1.0f, 1.0f, -1.0f}, {0, 0, 1}});
      if (blind) {
        ASSERT_EQ(into.size(), 1u);
        EXPECT_NEAR(into[0], 1.0 + 0.25, 1e-6);
      } else {
        EXPECT_TRUE(into.empty());
      }
      const std::vector<double> beside = rayHits(check, {{0.2f, 1.0f, -1.0f}, {0, 0, 1}});
      ASSERT_EQ(beside.size(), 1u);
      EXPECT_NEAR(beside[0], 1.0, 1e-6);
      // Above the opening's top the wall is whole.
      EXPECT_EQ(rayHits(check, {{1.0f, 2.8f, -1.0f}, {0, 0, 1}}).size(), 1u);
    }
  }
}

TEST_F(ArchedOpenings, TheBarrelsArchAndSurround) {
  // Six row and loft segments: 12 arch segments of 15 degrees, the surround split at 135 and 45.
  world::WallOpening op = opening(16, {false, false, true, 0.0f, 6});
  TestBatch wall;
  ASSERT_TRUE(geometry::buildBarrelOpening(o.room, op, o.placement, o.span, 0.0f, wall.writer));
  const SurfaceData data = wall.data();
  const float s = 1.9f - 0.5f, R = 0.5f + 0.1f;  // spring height; surround radius w/2 + tW
  auto hasVertex = [&](float x, float y, float z) {
    for (const render::LitVertex& v : data.vertices) {
      if (std::fabs(v.x - x) < 1e-5f && std::fabs(v.y - y) < 1e-5f && std::fabs(v.z - z) < 1e-5f) return true;
    }
    return false;
  };
  for (float degrees : {135.0f, 45.0f}) {
    const float a = degrees * kPi / 180.0f;
    EXPECT_TRUE(hasVertex(1.0f + R * std::cos(a), s + R * std::sin(a), 0.0f)) << degrees;
  }
  // The soffit: every reveal vertex above the spring lies on the arch, w/2 from its centre,
  // from behind the head moulding's depth to the opening's depth.
  int soffit = 0;
  for (const render::LitVertex& v : data.vertices) {
    if (v.z <= 0.0f || v.y <= s + 1e-4f) continue;
    EXPECT_NEAR(std::hypot(v.x - 1.0f, v.y - s), 0.5f, 1e-5f);
    EXPECT_TRUE(std::fabs(v.z - 0.05f) < 1e-6f || std::fabs(v.z - 0.25f) < 1e-6f) << v.z;
    ++soffit;
  }
  EXPECT_EQ(soffit, 2 * 2 * 6);
  // No face vertex inside the surround.
  for (const render::LitVertex& v : data.vertices) {
    if (v.z != 0.0f) continue;
    const bool beside = v.x <= 1.0f - R + 1e-5f || v.x >= 1.0f + R - 1e-5f;
    EXPECT_TRUE(beside || std::hypot(v.x - 1.0f, v.y - s) >= R - 1e-5f) << v.x << "," << v.y;
  }
  // The head moulding rises over the arch from spring to spring.
  const SurfaceData head = horizontal().data();
  const geometry_testing::Bounds b = MeshCheck(head, horizontal().range()).bounds();
  EXPECT_NEAR(b.min[1], s, 1e-5f);
  EXPECT_NEAR(b.max[1], s + 0.5f + 0.1f, 1e-5f);
  float uMax = 0.0f;
  for (const render::LitVertex& v : head.vertices) uMax = std::max(uMax, v.u);
  EXPECT_FLOAT_EQ(uMax, 12.0f) << "one repeat a step";
}

TEST_F(ArchedOpenings, ALowBarrelSpringsFromItsSill) {
  world::WallOpening op = opening(16, {false, false, false, 0.5f, 6});
  op.archHeight = 0.3f;
  TestBatch wall;
  ASSERT_TRUE(geometry::buildBarrelOpening(o.room, op, o.placement, o.span, 0.0f, wall.writer));
  float crown = 0.0f, foot = 10.0f;
  for (const render::LitVertex& v : wall.data().vertices) {
    if (v.z > 0.0f) crown = std::max(crown, v.y), foot = std::min(foot, v.y);
  }
  EXPECT_NEAR(crown, 0.5f + 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(foot, 0.5f);
}

TEST_F(ArchedOpenings, TheBevelsOutlineAndMouldings) {
  // Unset third size: the overhang reads it as none, the side mouldings' v as it stands.
  world::WallOpening op = opening(8, {false, false, true, 0.0f, 6});
  OpeningWorld::setTrim(op, world::kOpeningArchVertical, 0.1f, 0.05f, -1.0f);
  TestBatch wall;
  ASSERT_TRUE(geometry::buildBevelOpening(o.room, op, o.placement, o.span, 0.0f, wall.writer));
  const SurfaceData data = wall.data();
  // Straight sides to 1.4, bevels to x = 1 -+ 0.3 at 1.9: the head soffit is 0.6 wide.
  float headMin = 10.0f, headMax = -10.0f, sideTop = 0.0f;
  for (const render::LitVertex& v : data.vertices) {
    if (v.ny == -1.0f) headMin = std::min(headMin, v.x), headMax = std::max(headMax, v.x);
    if (v.nx == 1.0f && v.z > 0.0f) sideTop = std::max(sideTop, v.y);
    if (v.ny == -1.0f) {
      EXPECT_FLOAT_EQ(v.y, 1.9f);
    }
  }
  EXPECT_FLOAT_EQ(headMin, 0.7f);
  EXPECT_FLOAT_EQ(headMax, 1.3f);
  EXPECT_FLOAT_EQ(sideTop, 1.4f);

  // The side mouldings follow the jambs in their writer: 1.9 high, v from 4 at the foot to 2 at the top.
  const SurfaceData sides = vertical().data();
  const uint32_t jambs = 2 * loftVertices(7, 3);
  ASSERT_EQ(sides.vertices.size(), 2 * jambs);
  for (uint32_t k = jambs; k < sides.vertices.size(); ++k) {
    const render::LitVertex& v = sides.vertices[k];
    EXPECT_GE(v.y, 0.0f);
    EXPECT_LE(v.y, 1.9f + 1e-6f);
    EXPECT_NEAR(v.v, 4.0f - 2.0f * v.y / 1.9f, 1e-5f);
  }
  // The head moulding across the top, reaching vW past the opening on each side, one repeat along.
  const SurfaceData head = horizontal().data();
  const geometry_testing::Bounds b = MeshCheck(head, horizontal().range()).bounds();
  EXPECT_FLOAT_EQ(b.min[0], 0.5f - 0.1f);
  EXPECT_FLOAT_EQ(b.max[0], 1.5f + 0.1f);
  EXPECT_NEAR(b.min[1], 1.9f - 1.25f * 0.1f, 1e-6f);
  float uMax = 0.0f;
  for (const render::LitVertex& v : head.vertices) uMax = std::max(uMax, v.u);
  EXPECT_EQ(uMax, 1.0f);
}

TEST_F(ArchedOpenings, TheBottomEdgeIsDarkenedUpTheSidesOnlyOnALowSill) {
  for (Builder build : {&geometry::buildBarrelOpening, &geometry::buildBevelOpening}) {
    for (float sill : {0.0f, 0.5f}) {
      SCOPED_TRACE(testing::Message() << "sill " << sill);
      world::WallOpening op = opening(16, {false, false, true, sill, 6});
      op.closedEdges = 4;
      TestBatch wall;
      ASSERT_TRUE(build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
      const uint32_t dark = core::packColour(0.3f, 0.3f, 0.3f, 0.3f);
      const float sideX = 0.5f - 0.1f;  // the left side less the moulding width
      bool sideFootDark = false, cornerDark = false;
      for (const render::LitVertex& v : wall.data().vertices) {
        if (v.z != 0.0f) continue;
        if (std::fabs(v.x - sideX) < 1e-6f && v.y == sill && v.colour == dark) sideFootDark = true;
        if (v.x == 0.0f && v.y == 0.0f && v.colour == dark) cornerDark = true;
      }
      EXPECT_EQ(sideFootDark, sill == 0.0f);
      EXPECT_TRUE(cornerDark);
    }
  }
}

TEST_F(ArchedOpenings, ABlindNicheMovesItsBackWallsTextureWithTwoDraws) {
  struct Case {
    Builder build;
    bool trims;
    float depth;
    uint32_t extra;
  } cases[] = {
      {&geometry::buildBarrelOpening, true, 0.25f, 2},   // a surround: the offsets are drawn
      {&geometry::buildBarrelOpening, false, 0.25f, 0},  // none: the back wall keeps the face's alignment
      {&geometry::buildBevelOpening, false, 0.25f, 2},   // a depth: drawn
      {&geometry::buildBevelOpening, false, 0.0f, 0},    // no depth: not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "trims " << c.trims << " depth " << c.depth);
    uint32_t draws[2];
    for (int blind = 0; blind < 2; ++blind) {
      clearTrims();
      TestBatch wall;
      world::WallOpening op = opening(16, {blind == 1, false, c.trims, 0.0f, 6});
      op.archDepth = c.depth;
      const uint32_t before = terrainDraws();
      ASSERT_TRUE(c.build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
      draws[blind] = terrainDraws() - before;
    }
    EXPECT_EQ(draws[1] - draws[0], c.extra);
  }
}

TEST_F(ArchedOpenings, NoWallTextureOrAFullWriterFails) {
  for (Builder build : {&geometry::buildBarrelOpening, &geometry::buildBevelOpening}) {
    world::WallOpening op = opening(16, {true, false, true, 0.0f, 6});
    TestBatch small(100);
    EXPECT_FALSE(build(o.room, op, o.placement, o.span, 0.0f, small.writer));
    const render::TextureHandle texture = o.room.plan.wallTexture;
    o.room.plan.wallTexture = render::kNoTexture;
    clearTrims();
    TestBatch wall;
    const uint32_t before = terrainDraws();
    EXPECT_FALSE(build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
    EXPECT_EQ(terrainDraws(), before);
    EXPECT_EQ(wall.vertexCount() + vertical().vertexCount() + horizontal().vertexCount(), 0u);
    o.room.plan.wallTexture = texture;
  }
}

TEST_F(ArchedOpenings, SegmentsBeyondTheWorkingRowsAreHeldToThem) {
  // Segment counts whose arch would run past the 64-entry rows.
  for (Builder build : {&geometry::buildBarrelOpening, &geometry::buildBevelOpening}) {
    world::WallOpening op = opening(16, {true, false, true, 0.5f, 200});
    op.faceRows = 200;
    TestBatch wall;
    ASSERT_TRUE(build(o.room, op, o.placement, o.span, 0.0f, wall.writer));
    const SurfaceData data = wall.data();
    MeshCheck check(data, wall.range());
    EXPECT_EQ(check.finiteValues(), kNoFaults);
    EXPECT_EQ(check.indicesInBatch(), kNoFaults);
    EXPECT_EQ(check.windingAgainstNormals(), kNoFaults);
  }
}

TEST_F(ArchedOpenings, RebuildsFromTheSameStateAreByteForByteTheSame) {
  o.room.plan.wallCoarseness = 0.3f;
  for (Builder build : {&geometry::buildBarrelOpening, &geometry::buildBevelOpening}) {
    SurfaceData first[3];
    for (int pass = 0; pass < 2; ++pass) {
      clearTrims();
      core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 777);
      TestBatch wall;
      world::WallOpening op = opening(16, {true, false, true, 0.5f, 6});
      const core::Matrix turned{{{0.6f, 0, 0.8f, 0}, {0, 1, 0, 0}, {-0.8f, 0, 0.6f, 0}, {3.1f, 0.2f, 1.7f, 1}}};
      ASSERT_TRUE(build(o.room, op, turned, o.span, 2.5f, wall.writer));
      const SurfaceData now[3] = {wall.data(), vertical().data(), horizontal().data()};
      if (pass == 0) {
        for (int k = 0; k < 3; ++k) first[k] = now[k];
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        ASSERT_FALSE(now[k].vertices.empty());
        const world::DrawRange range{0, int32_t(now[k].vertices.size()), 0, int32_t(now[k].indices.size() / 3)};
        EXPECT_TRUE(geometry_testing::sameRangeBytes(first[k], range, now[k], range)) << k;
      }
    }
  }
}

}  // namespace

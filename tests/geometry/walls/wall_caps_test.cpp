// Wall caps (a quad per slot unless an opening fills it, the end quad, u
// running on along the wall, v across it) and the walltop and wallbase
// mouldings (whole texture repeats per slot, where they sit, their shape).
#include "geometry/walls/wall_caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/walls/walls_test_world.h"

namespace {

using geometry_testing::MeshCheck;
using geometry_testing::SurfaceData;
using geometry_testing::WallsWorld;

// 12 x 8 m, 2 m panels, 3 m stories, caps at 4 m on walls 0.5 m thick.
const char* kHall =
    "box 0 0 0 12 4 8\n"
    "segment 2 3 4 0.5\n";

struct Caps : testing::Test {
  WallsWorld w;  // the cap texture repeats every 1 m along and 0.5 m across
  world::Room* room = nullptr;
  void SetUp() override { room = w.room(kHall); }
  void opening(int32_t wall, int32_t slot, float width, float height) {
    world::WallOpening o;
    world::initWallOpening(o);
    o.wallIndex = wall, o.slotIndex = slot, o.storey = 0;
    o.archWidth = width, o.archHeight = height;
    world::appendWallOpening(room->exitOpenings, o);
  }
  // The cap vertices of the build, after the panels (the recorder lays none).
  std::vector<render::LitVertex> caps() {
    const SurfaceData data = w.kind(*room, 0);
    const world::DrawRange& r = room->drawRanges[world::kWallCapRange];
    const int32_t panels = room->drawRanges[world::kWallRange].vertexCount;
    return {data.vertices.begin() + r.firstVertex + panels, data.vertices.begin() + r.firstVertex + r.vertexCount};
  }
};

TEST_F(Caps, OneQuadASlotAndOneAtTheEndUAlongTheWallVAcrossIt) {
  ASSERT_TRUE(w.buildWalls(*room));
  const std::vector<render::LitVertex> v = caps();
  ASSERT_EQ(v.size(), (4u + 6u + 4u + 6u + 4u) * 4u);
  // Wall 1 runs along +x at z 8, its outside towards +z; its quads follow wall 0's five.
  const size_t first = 5 * 4;
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const float x0 = 2.0f * k, x1 = k < 6 ? x0 + 2.0f : 12.5f;
    const render::LitVertex* q = &v[first + 4 * static_cast<size_t>(k)];
    const float expected[4][4] = {
        {x0, 8.5f, x0, 0.0f}, {x1, 8.5f, x1, 0.0f}, {x0, 8.0f, x0, 1.0f}, {x1, 8.0f, x1, 1.0f}};  // x, z, u, v
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(q[c].x, expected[c][0]);
      EXPECT_EQ(q[c].y, 4.0f);
      EXPECT_FLOAT_EQ(q[c].z, expected[c][1]);
      EXPECT_FLOAT_EQ(q[c].u, expected[c][2]);
      EXPECT_FLOAT_EQ(q[c].v, expected[c][3]);
      EXPECT_EQ(q[c].ny, 1.0f);
      EXPECT_EQ(q[c].colour, 0xFFFFFFFFu);
    }
  }
  const SurfaceData data = w.kind(*room, 0);
  const MeshCheck check(data, room->drawRanges[world::kWallCapRange]);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  EXPECT_EQ(check.triangleCount(), 24u * 2u);
}

TEST_F(Caps, OnlyAnOpeningOfTheWholeSlotLeavesItOpen) {
  opening(1, 3, 2.0f, 3.0f);   // the slot's width and the story's height
  opening(1, 4, 1.99f, 3.0f);  // slightly narrower
  opening(0, 1, 2.0f, 2.99f);  // slightly lower
  ASSERT_TRUE(w.buildWalls(*room));
  const std::vector<render::LitVertex> v = caps();
  ASSERT_EQ(v.size(), (4u + 5u + 4u + 6u + 4u) * 4u);
  // Wall 1's quads skip from slot 2 to slot 4.
  EXPECT_FLOAT_EQ(v[5 * 4 + 3 * 4].x, 8.0f);
  EXPECT_FLOAT_EQ(v[5 * 4 + 3 * 4].u, 8.0f);
}

TEST_F(Caps, NoCapTextureNoCaps) {
  room->plan.wallCapTexture = render::kNoTexture;
  ASSERT_TRUE(w.buildWalls(*room));
  EXPECT_EQ(room->drawRanges[world::kWallCapRange].triangleCount, 0);
  EXPECT_TRUE(caps().empty());
}

struct WallTrims : testing::Test {
  WallsWorld w;  // the trim texture repeats every 1.5 m
};

TEST_F(WallTrims, WholeRepeatsPerSlotAndNoneOnASlotNarrowerThanHalfARepeat) {
  struct Case {
    const char* text;
    float repeats;
  } cases[] = {
      {"box 0 0 0 12 4 8\nsegment 2 3 4 0.5\ntrim walltop { width = 0.3 ; depth = 0.1 ; }\n", 1.0f},
      {"box 0 0 0 4.2 4 4.2\nsegment 0.7 3 4 0.5\ntrim walltop { width = 0.3 ; depth = 0.1 ; }\n", 0.0f},
      {"box 0 0 0 6 4 6\nsegment 3 3 4 0.5\ntrim walltop { width = 0.3 ; depth = 0.1 ; }\n", 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    world::Room& room = *w.room(c.text);
    ASSERT_TRUE(w.buildWalls(room));
    const world::DrawRange& r = room.plan.trims[world::kTrimWallTop - 1].meshRange;
    const SurfaceData data = w.kind(room, 4);
    ASSERT_GT(r.vertexCount, 0);
    float lowest = 1e9f, highest = -1e9f;
    for (int32_t i = r.firstVertex; i < r.firstVertex + r.vertexCount; ++i) {
      lowest = std::min(lowest, data.vertices[i].u);
      highest = std::max(highest, data.vertices[i].u);
      EXPECT_GE(data.vertices[i].v, 0.0f);
      EXPECT_LE(data.vertices[i].v, 1.0f);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_FLOAT_EQ(highest, c.repeats);
  }
}

TEST_F(WallTrims, TheyStandOutOfTheWallFromTheStorysBaseFacingTheirProfile) {
  world::Room& room = *w.room(
      "box 0 0 0 12 7 8\nsegment 2 3 7 0.5\nstories = 2 ;\n"
      "trim walltop { width = 0.3 ; depth = 0.1 ; profile = round ; }\n"
      "trim wallbase { width = 0.2 ; depth = 0.15 ; profile = diamond ; }\n");
  ASSERT_TRUE(w.buildWalls(room));
  struct Case {
    uint32_t placement;
    float bottom, top, depth;
  } cases[] = {{world::kTrimWallTop, 3.0f, 3.3f, 0.1f}, {world::kTrimWallBase, 0.0f, 0.2f, 0.15f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    const world::DrawRange& r = room.plan.trims[c.placement - 1].meshRange;
    const SurfaceData data = w.kind(room, 3 + c.placement);
    const MeshCheck check(data, r);
    EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
    const geometry_testing::Bounds b = check.bounds();
    EXPECT_NEAR(b.min[1], c.bottom, 1e-5f);
    EXPECT_NEAR(b.max[1], c.top, 1e-5f);
    // Every point lies within the trim's depth of a wall's inner face, or
    // of its back face outside the room.
    for (int32_t i = r.firstVertex; i < r.firstVertex + r.vertexCount; ++i) {
      const render::LitVertex& p = data.vertices[i];
      const float out = std::min({p.x, 12.0f - p.x, p.z, 8.0f - p.z});
      const bool inside = out >= -1e-5f && out <= c.depth + 1e-5f;
      const bool behind = out <= -0.5f + 1e-5f && out >= -0.5f - c.depth - 1e-5f;
      EXPECT_TRUE(inside || behind) << p.x << " " << p.y << " " << p.z;
    }
    // 20 slots on each face, a loft of the profile's points x 5 steps each.
    const uint32_t points = room.plan.trims[c.placement - 1].pointCount;
    EXPECT_EQ(r.vertexCount, static_cast<int32_t>(2 * 20 * points * 5));
  }
}

TEST_F(WallTrims, ATrimWithoutTextureFailsItsWall) {
  world::Room& room = *w.room("box 0 0 0 12 4 8\nsegment 2 3 4 0.5\ntrim walltop { width = 0.3 ; depth = 0.1 ; }\n");
  room.plan.trims[world::kTrimWallTop - 1].texture = render::kNoTexture;
  ASSERT_TRUE(w.buildWalls(room)) << "a wall that fails only ends its loop";
  // Each wall's first trim fails before its first panel, on both faces.
  EXPECT_TRUE(w.panels.empty());
}

}  // namespace

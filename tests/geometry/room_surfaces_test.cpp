// A fixture room through the world's finishing and first draw with this
// layer's entries: the order and the short circuit of the three operations,
// the deferred build from the saved Terrain state, the tint set before each
// build, a slot taken by another room, and a rebuild byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_channels.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "tests/geometry/support/mesh_check.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry::SurfaceBuilder;
using geometry_testing::GeometryWorld;
using geometry_testing::MeshCheck;

// One call of a recording builder, captured on entry before the builder draws from the Terrain
// channel, so stateAtStart is the state that surface starts from. The tint is copied because the
// room's plan can change after the call.
struct Build {
  std::string surface;
  int32_t roomId;
  uint32_t flags;
  uint32_t stateAtStart;
  float tint[4];
};
// Shared at file scope because the builders are registered as plain function pointers and have no
// way to reach the fixture. SetUp clears both for each test.
std::vector<Build> gBuilds;
std::string gFailing;

void record(const char* surface, world::Room& room, uint32_t flags) {
  Build b{surface, room.id(), flags, core::gRandomChannels().randomChannelState(core::kRandomTerrain), {}};
  std::copy(room.plan.stripColor, room.plan.stripColor + 4, b.tint);
  gBuilds.push_back(b);
}

// A stand-in floor: a grid of one quad per panel over the box at heights
// drawn from the Terrain channel (one draw a corner), written by the protocol.
bool standInFloor(world::Room& room, uint32_t flags) {
  // Recording comes before the failure check, so a surface told to fail still shows in the list: a
  // failing floor leaves {"floor"}, not an empty list.
  record("floor", room, flags);
  if (gFailing == "floor") return false;
  geometry::SurfaceBatch batch(room, geometry::kSurfaceMain, room.drawRanges[world::kFloorRange], true);
  if (!batch.isOpen()) return false;
  render::VertexBatchWriter& w = batch.writer();
  const world::BoundingBox& box = room.plan.box;
  const int nx = room.plan.floorTilesX, nz = room.plan.floorTilesZ;
  const float n[3] = {0.0f, 1.0f, 0.0f};
  // Rows run along z and corners along x within a row, so corner (i, j) is vertex j * (nx + 1) + i
  // of the batch. The index loop below relies on this order, and so does the sequence of random
  // heights.
  for (int j = 0; j <= nz; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const float x = box.min.x + (box.max.x - box.min.x) * float(i) / float(nx);
      const float z = box.min.z + (box.max.z - box.min.z) * float(j) / float(nz);
      // The draw happens once per corner, so a 6 x 4 panel floor moves the channel on by 7 * 5 =
      // 35. The deferred build test counts on that number.
      const float y = box.min.y + 0.05f * core::gRandomChannels().randomUniform(core::kRandomTerrain);
      if (!w.appendVertex(x, y, z, n, 0xFFFFFFFFu, x / 2.0f, -z / 2.0f)) return false;
    }
  }
  for (int j = 0; j < nz; ++j) {
    for (int i = 0; i < nx; ++i) {
      // The corners of one panel, relative to the batch's first vertex. With nx = 6, panel i = 0,
      // j = 1 has a = 7, b = 8, c = 14 and d = 15, giving the triangles 7, 14, 8 and 8, 14, 15.
      const uint16_t a = static_cast<uint16_t>(j * (nx + 1) + i), b = a + 1;
      const uint16_t c = static_cast<uint16_t>(a + nx + 1), d = c + 1;
      // Up-facing: (second - first) x (third - first) along +y.
      for (uint16_t index : {a, c, b, b, c, d}) {
        if (!w.appendIndex(index)) return false;
      }
    }
  }
  return true;
}
bool standInCeiling(world::Room& room, uint32_t flags) {
  record("ceiling", room, flags);
  // The value is dropped; the draw only moves the channel, so that the walls start exactly one
  // state after the ceiling and a change of order or a skipped build shows.
  core::gRandomChannels().randomUniform(core::kRandomTerrain);
  return gFailing != "ceiling";
}
bool standInWalls(world::Room& room, uint32_t flags) {
  record("walls", room, flags);
  core::gRandomChannels().randomUniform(core::kRandomTerrain);
  return gFailing != "walls";
}

// The world w is constructed before SetUp runs and destroyed after TearDown, so the recording
// builders replace entries of a world already installed and are taken out while it still stands.
// Googletest makes a new fixture object, and so a new world, for each test.
struct SurfaceBuildsOfARoom : testing::Test {
  void SetUp() override {
    gBuilds.clear();
    gFailing.clear();
    // Registered under both floor kinds, so a fixture reaches the recording builder whichever of
    // the two its floor selects. The ceiling kinds below are covered the same way.
    for (SurfaceBuilder b : {SurfaceBuilder::kTiledFloor, SurfaceBuilder::kStairsFloor}) {
      geometry::setSurfaceBuilder(b, &standInFloor);
    }
    for (SurfaceBuilder b : {SurfaceBuilder::kFlatCeiling, SurfaceBuilder::kSingleVaultCeiling}) {
      geometry::setSurfaceBuilder(b, &standInCeiling);
    }
    geometry::setSurfaceBuilder(SurfaceBuilder::kTerrainWalls, &standInWalls);
  }
  void TearDown() override { geometry::resetSurfaceBuilders(); }

  world::Room& room(const std::string& text) {
    geometry_testing::RoomFixture fixture;
    std::string error;
    EXPECT_TRUE(geometry_testing::parseRoomFixture(text, fixture, error)) << error;
    world::Room* made = w.addRoom(fixture, error);
    EXPECT_NE(made, nullptr) << error;
    return *made;
  }
  std::vector<std::string> surfaces() const {
    std::vector<std::string> out;
    for (const Build& b : gBuilds) out.push_back(b.surface);
    return out;
  }

  GeometryWorld w;
};

using Surfaces = std::vector<std::string>;

TEST_F(SurfaceBuildsOfARoom, FloorCeilingWallsInOrderStoppingAtTheFirstFailure) {
  struct Case {
    std::string failing;
    bool finished;
    Surfaces built;
  } cases[] = {
      {"", true, {"floor", "ceiling", "walls"}},
      {"floor", false, {"floor"}},
      {"ceiling", false, {"floor", "ceiling"}},
      {"walls", false, {"floor", "ceiling", "walls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // The cases share one world and add a room each, so the record has to be emptied or a case
    // would also see the builds of the one before.
    gBuilds.clear();
    gFailing = c.failing;
    world::Room& r = room("box 0 0 0 12 4 8\nceilingstyle = Barrel ;\n");
    EXPECT_EQ(w.finish(r, true), c.finished);
    EXPECT_EQ(surfaces(), c.built);
    // With a failing floor there is no second build, and the expected value is compared with
    // itself; in the other cases entry 1 is the ceiling.
    EXPECT_EQ(gBuilds.size() > 1 ? gBuilds[1].flags : 0x40u, 0x40u) << "the room's ceiling flags";
  }
}

// Leaving out the ceiling counts as success, not as a failure that would stop the walls, and the
// ceiling's draw range keeps its default value.
TEST_F(SurfaceBuildsOfARoom, NoCeilingStillBuildsTheWalls) {
  world::Room& r = room("box 0 0 0 12 4 8\nceilingstyle = none ;\n");
  EXPECT_TRUE(w.finish(r, true));
  EXPECT_EQ(surfaces(), (Surfaces{"floor", "walls"}));
  EXPECT_EQ(r.drawRanges[world::kCeilingRange], world::DrawRange{});
}

TEST_F(SurfaceBuildsOfARoom, ADeferredRoomBuildsAtItsFirstDrawFromItsSavedStateWithAWhiteTint) {
  world::Room& r = room("box 0 0 0 12 4 8\nterrain 424242\n");
  // A state other than the fixture's 424242, so a build that went on from the current channel
  // instead of the saved state would be caught below.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 777);
  ASSERT_TRUE(w.finish(r, false));
  EXPECT_TRUE(gBuilds.empty());
  EXPECT_EQ(r.plan.geometryPending, 1);

  // The tint is spoiled after finishing, so the white seen by the builders can only have been set
  // during the draw.
  std::fill(r.plan.stripColor, r.plan.stripColor + 4, 0.25f);
  w.drawPending(r);
  ASSERT_EQ(surfaces(), (Surfaces{"floor", "ceiling", "walls"}));
  EXPECT_EQ(r.plan.geometryPending, 0);
  EXPECT_EQ(gBuilds[0].stateAtStart, 424242u);
  // The floor drew one value a grid corner (7 x 5), the ceiling one.
  EXPECT_EQ(gBuilds[1].stateAtStart, geometry_testing::terrainStateAfter(424242u, 35));
  // 35 draws by the floor plus one by the ceiling.
  EXPECT_EQ(gBuilds[2].stateAtStart, geometry_testing::terrainStateAfter(424242u, 36));
  for (const Build& b : gBuilds) {
    EXPECT_EQ(std::vector<float>(b.tint, b.tint + 4), std::vector<float>(4, 1.0f)) << b.surface;
  }
  w.drawPending(r);
  EXPECT_EQ(gBuilds.size(), 3u) << "nothing pending, nothing built";
}

TEST_F(SurfaceBuildsOfARoom, TheStandInFloorPassesTheMeshChecks) {
  world::Room& r = room("box 0 0 0 12 4 8\n");
  ASSERT_TRUE(w.finish(r, true));
  const world::DrawRange& range = r.drawRanges[world::kFloorRange];
  // The 12 x 8 floor has 6 x 4 panels: 7 * 5 = 35 vertices and 6 * 4 * 2 = 48 triangles, both
  // starting at 0 as the floor is the first surface written.
  EXPECT_EQ(range, (world::DrawRange{0, 35, 0, 48}));
  // Held in a named variable because MeshCheck keeps a reference to it; a temporary would be gone
  // before the first check ran.
  const geometry_testing::SurfaceData data = w.surfaceData(r, geometry::kSurfaceMain);
  MeshCheck check(data, range);
  EXPECT_EQ(check.basicFaults(), std::vector<std::string>{});
  EXPECT_EQ(check.unitNormals(), std::vector<std::string>{});
  const float box[6] = {0, 0, 0, 12, 4, 8};
  // 63 rays, each of which must meet the floor once: a missing panel gives 0 meetings and an
  // overlapping one gives 2.
  EXPECT_EQ(check.rayCoverage(MeshCheck::downwardGrid(box, 9, 7)), std::vector<std::string>{});
  EXPECT_EQ(check.withinBox(box, 0.0f), std::vector<std::string>{});
}

TEST_F(SurfaceBuildsOfARoom, ARoomWhoseSlotIsTakenGoesPendingAndRebuildsByteForByte) {
  world::Room& r = room("box 0 0 0 12 4 8\nterrain 99\n");
  ASSERT_TRUE(w.finish(r, false));
  w.drawPending(r);
  const world::DrawRange before = r.drawRanges[world::kFloorRange];
  // A copy of the contents, needed because the slot is about to be handed to another room.
  const geometry_testing::SurfaceData first = w.surfaceData(r, geometry::kSurfaceMain);
  ASSERT_GT(before.vertexCount, 0);

  // Fifteen other rooms, each drawn after the one before: the first room's
  // slot is the least recently used when the last of them needs one.
  for (int k = 0; k < 15; ++k) {
    // Without the tick the slots would carry equal time stamps and the least recently used one
    // could not be told apart.
    w.tick();
    world::Room& other = room("box 0 0 0 6 3 6\nterrain " + std::to_string(1000 + k) + "\n");
    ASSERT_TRUE(w.finish(other, false));
    w.drawPending(other);
    ASSERT_NE(other.renderCacheId, -1);
  }
  EXPECT_EQ(r.renderCacheId, -1);
  EXPECT_EQ(r.plan.geometryPending, 1);

  gBuilds.clear();
  w.tick();
  // The rebuild must start from the saved 99 and not from this 5, or the floor heights would
  // differ from the first build.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 5);  // wherever the game left it
  w.drawPending(r);
  ASSERT_EQ(surfaces(), (Surfaces{"floor", "ceiling", "walls"}));
  EXPECT_EQ(gBuilds[0].stateAtStart, 99u);
  EXPECT_NE(r.renderCacheId, -1);
  const world::DrawRange after = r.drawRanges[world::kFloorRange];
  EXPECT_EQ(after, before) << "the emptied slot takes the rebuild from its start";
  EXPECT_TRUE(geometry_testing::sameRangeBytes(first, before, w.surfaceData(r, geometry::kSurfaceMain), after));
}

TEST_F(SurfaceBuildsOfARoom, AnImmediateBuildRebuildsFromTheStateItStartedAt) {
  world::Room& r = room("box 0 0 0 12 4 8\nterrain 1\n");
  // The fixture saves state 1 while the channel stands at 31337. The immediate build goes on from
  // the channel, so the later rebuild can match it only if the state it started at replaced the
  // saved one.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 31337);
  ASSERT_TRUE(w.finish(r, true));
  EXPECT_EQ(gBuilds[0].stateAtStart, 31337u) << "the channel goes on from the room's construction";
  const geometry_testing::SurfaceData first = w.surfaceData(r, geometry::kSurfaceMain);
  const world::DrawRange before = r.drawRanges[world::kFloorRange];
  ASSERT_GE(r.renderCacheId, 0);
  // Giving the slot back leaves the surfaces to be built again, which is what makes the following
  // drawPending do any work.
  w.releaseSlot(r);
  gBuilds.clear();
  w.drawPending(r);
  ASSERT_FALSE(gBuilds.empty());
  EXPECT_EQ(gBuilds[0].stateAtStart, 31337u);
  EXPECT_TRUE(geometry_testing::sameRangeBytes(first, before, w.surfaceData(r, geometry::kSurfaceMain),
                                               r.drawRanges[world::kFloorRange]));
}

}  // namespace

// The output protocol every surface builder writes through: the range a
// batch records, what happens when nothing or only vertices are appended,
// commits on early returns, the trims' writers, refused writers and a full
// kind; and the room's slot and noise amplitude.
#include "geometry/surfaces/surface_batch.h"

#include <gtest/gtest.h>

#include "tests/geometry/support/geometry_world.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry::SurfaceBatch;
using geometry_testing::GeometryWorld;
using world::DrawRange;

const float kUp[3] = {0.0f, 1.0f, 0.0f};

bool appendVertices(render::VertexBatchWriter& w, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (!w.appendVertex(float(i), 0.0f, float(i % 2), kUp, 0xFFFFFFFFu, 0.0f, 0.0f)) return false;
  }
  return true;
}
void appendIndices(render::VertexBatchWriter& w, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(w.appendIndex(static_cast<uint16_t>(i % 3)));
}

struct Protocol : testing::Test {
  GeometryWorld w;
  world::Room& room = *w.instance->createRoom();
};

TEST_F(Protocol, RecordsWhereTheBatchStartsAndWhatItAppended) {
  DrawRange first, second;
  {
    SurfaceBatch batch(room, geometry::kSurfaceMain, first, true);
    ASSERT_TRUE(batch.isOpen());
    ASSERT_TRUE(appendVertices(batch.writer(), 5));
    appendIndices(batch.writer(), 6);
    EXPECT_TRUE(batch.commit());
  }
  EXPECT_EQ(first, (DrawRange{0, 5, 0, 2}));
  {
    // The next batch of the kind appends behind the first; 7 indices make 2 triangles.
    SurfaceBatch batch(room, geometry::kSurfaceMain, second, true);
    ASSERT_TRUE(appendVertices(batch.writer(), 4));
    appendIndices(batch.writer(), 7);
  }
  EXPECT_EQ(second, (DrawRange{5, 4, 6, 2}));
  EXPECT_NE(room.renderCacheId, -1);
  const geometry_testing::SurfaceData data = w.surfaceData(room, geometry::kSurfaceMain);
  EXPECT_EQ(data.vertices.size(), 9u);
  EXPECT_EQ(data.indices.size(), 13u);
  EXPECT_FLOAT_EQ(data.vertices[5].x, 0.0f) << "the second batch's first vertex";
}

TEST_F(Protocol, NothingAppendedLeavesTheRangeAndOnlyVerticesLeaveTheIndexFields) {
  DrawRange untouched{7, 8, 9, 10};
  {
    SurfaceBatch batch(room, geometry::kSurfaceMain, untouched, true);
    ASSERT_TRUE(batch.isOpen());
  }
  EXPECT_EQ(untouched, (DrawRange{7, 8, 9, 10}));

  DrawRange plain{-1, -1, -1, -1};
  {
    SurfaceBatch batch(room, geometry::kSurfaceMain, plain, true);
    ASSERT_TRUE(appendVertices(batch.writer(), 6));
  }
  EXPECT_EQ(plain, (DrawRange{0, 6, -1, -1})) << "drawn as a plain triangle list";

  DrawRange unindexed{-1, -1, -1, -1};
  {
    // A builder that does not index keeps its index fields whatever the writer holds.
    SurfaceBatch batch(room, geometry::kSurfaceMain, unindexed, false);
    ASSERT_TRUE(appendVertices(batch.writer(), 3));
    appendIndices(batch.writer(), 3);
  }
  EXPECT_EQ(unindexed, (DrawRange{6, 3, -1, -1}));
}

// A builder that gives up half way, as builders do when a writer refuses.
bool builderReturningEarly(world::Room& room, DrawRange& range) {
  SurfaceBatch batch(room, geometry::kSurfaceMain, range, true);
  if (!batch.isOpen()) return false;
  if (!appendVertices(batch.writer(), 3)) return false;
  return false;  // no commit written out: the batch commits as it goes out of scope
}

TEST_F(Protocol, AnEarlyReturnStillCommitsSoTheKindLocksAgain) {
  DrawRange range;
  EXPECT_FALSE(builderReturningEarly(room, range));
  EXPECT_EQ(range, (DrawRange{0, 3, -1, -1}));
  for (int k = 0; k < 40; ++k) {
    // A writer left locked would run the pool dry and leave the buffer locked.
    SurfaceBatch batch(room, geometry::kSurfaceMain, range, true);
    ASSERT_TRUE(batch.isOpen()) << k;
    ASSERT_TRUE(appendVertices(batch.writer(), 1));
  }
  EXPECT_EQ(w.surfaceData(room, geometry::kSurfaceMain).vertices.size(), 43u);
}

TEST_F(Protocol, NoWriterIsAFailureAndTouchesNothing) {
  // The room's slot belongs to another room now.
  ASSERT_TRUE(world::acquireRoomRenderCache(room));
  w.renderer->geometrySlots[room.renderCacheId].owner = 9999;
  DrawRange range{1, 2, 3, 4};
  {
    SurfaceBatch batch(room, geometry::kSurfaceMain, range, true);
    EXPECT_FALSE(batch.isOpen());
    EXPECT_FALSE(batch.commit());
  }
  EXPECT_EQ(range, (DrawRange{1, 2, 3, 4}));

  // No renderer at all.
  world::Room& other = *w.instance->createRoom();
  render::RendererBase* saved = render::gRenderer;
  render::gRenderer = nullptr;
  {
    SurfaceBatch batch(other, geometry::kSurfaceMain, range, true);
    EXPECT_FALSE(batch.isOpen());
  }
  render::gRenderer = saved;
  EXPECT_EQ(other.renderCacheId, -1);
}

TEST_F(Protocol, AFullKindRefusesAndTheRangeHoldsWhatFitted) {
  // Kind 1 (the channel walls) holds 10000 vertices.
  DrawRange range;
  bool appended = true;
  {
    SurfaceBatch batch(room, geometry::kSurfaceChannelWall, range, true);
    ASSERT_TRUE(batch.isOpen());
    appended = appendVertices(batch.writer(), 10001);
  }
  EXPECT_FALSE(appended);
  EXPECT_EQ(range, (DrawRange{0, 10000, -1, -1}));
}

TEST_F(Protocol, TrimWritersOpenForTrimsInUseAndAreAllCommitted) {
  room.plan.trims[0].sizes[0] = 0.3f;   // walltop
  room.plan.trims[4].sizes[0] = 0.1f;   // archthreshold
  room.plan.trims[2].sizes[0] = 1e-8f;  // not in use
  {
    geometry::TrimBatches trims(room);
    EXPECT_TRUE(trims.allOpen());
    ASSERT_NE(room.trimBatches[0], nullptr);
    ASSERT_NE(room.trimBatches[4], nullptr);
    for (uint32_t i : {1u, 2u, 3u, 5u}) EXPECT_EQ(room.trimBatches[i], nullptr) << i;
    ASSERT_TRUE(appendVertices(*room.trimBatches[0], 4));
    ASSERT_TRUE(room.trimBatches[0]->appendIndex(0));
    ASSERT_TRUE(room.trimBatches[0]->appendIndex(1));
    ASSERT_TRUE(room.trimBatches[0]->appendIndex(2));
  }
  for (render::VertexBatchWriter* writer : room.trimBatches) EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(room.plan.trims[0].meshRange, (DrawRange{0, 4, 0, 1}));
  EXPECT_EQ(room.plan.trims[4].meshRange, DrawRange{}) << "nothing appended";
  EXPECT_EQ(w.surfaceData(room, geometry::kSurfaceFirstTrim).vertices.size(), 4u) << "walltop is kind 4";
  // Committed: the kinds lock again.
  geometry::TrimBatches again(room);
  EXPECT_TRUE(again.allOpen());
}

TEST_F(Protocol, TheRoomAsksForASlotOnceAndAnewAfterLosingIt) {
  ASSERT_TRUE(world::acquireRoomRenderCache(room));
  const int32_t slot = room.renderCacheId;
  ASSERT_TRUE(world::acquireRoomRenderCache(room));
  EXPECT_EQ(room.renderCacheId, slot);
  int owned = 0;
  for (const render::RoomGeometrySlot& s : w.renderer->geometrySlots) owned += s.owner == uint32_t(room.id());
  EXPECT_EQ(owned, 1) << "a second request would have taken a second slot";

  // Fifteen other rooms take every slot; the room's goes to one of them.
  for (int k = 0; k < 15; ++k) {
    w.tick();
    world::Room& other = *w.instance->createRoom();
    ASSERT_TRUE(world::acquireRoomRenderCache(other));
  }
  EXPECT_EQ(room.renderCacheId, -1);
  EXPECT_EQ(room.plan.geometryPending, 1);
  w.tick();
  w.renderer->geometrySlots[3].lastUse = 0;  // the oldest now
  ASSERT_TRUE(world::acquireRoomRenderCache(room));
  EXPECT_EQ(room.renderCacheId, 3);
}

TEST(SurfaceNoise, ScalesCoarsenessByTheFirstPanelWidthAndIsZeroWithoutWalls) {
  world::Room room;
  EXPECT_EQ(world::surfaceNoiseAmplitude(room, 0.8f), 0.0f);
  world::WallSegment wall;
  wall.panelWidth = 3.0f;
  world::appendWallSegment(room.wallSegments, wall);
  wall.panelWidth = 10.0f;  // only the first counts
  world::appendWallSegment(room.wallSegments, wall);
  EXPECT_FLOAT_EQ(world::surfaceNoiseAmplitude(room, 2.0f), 1.5f);
  EXPECT_FLOAT_EQ(world::surfaceNoiseAmplitude(room, 0.0f), 0.0f);
  room.wallSegments.items[0].panelWidth = 2.0f;
  EXPECT_FLOAT_EQ(world::surfaceNoiseAmplitude(room, 8.0f), 4.0f);
}

}  // namespace

// The room-geometry cache on the recording device: slot hand-out and
// eviction by last use, the writers' bounds, batches behind one another,
// the draws and the quad batch.
#include "render/room_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;

namespace {

// The releaser installed below is a lambda without captures, so it reaches the test's state
// through these two globals.
std::vector<uint32_t> gReleasedRooms;
std::unique_ptr<render_test::TestRenderer>* gRendererForRelease = nullptr;

}  // namespace

// Drives the slot cache through a fake clock and a releaser that plays the rooms' part. Tests take
// a slot with `acquireAt`, fill a writer with `batch`, and commit it themselves under the room
// that owns the slot.
struct GeometrySlots : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    // Direct3D 9 expects draw calls between the begin and end of a scene.
    device->beginScene();
    gReleasedRooms.clear();
    gRendererForRelease = &renderer;
    // As the current instance's room does: it gives its slot back.
    installRoomRenderDataReleaser([](uint32_t roomId) {
      // Noted before the slot is given back, so a test can tell which rooms were evicted and in
      // what order.
      gReleasedRooms.push_back(roomId);
      auto& r = **gRendererForRelease;
      for (int32_t s = 0; s < kGeometrySlotCount; ++s) {
        if (r.geometrySlots[s].owner == roomId) r.releaseRoomGeometrySlot(roomId, s);
      }
    });
  }
  // The releaser goes first: it follows the renderer pointer, which is cleared next.
  void TearDown() override {
    installRoomRenderDataReleaser(nullptr);
    gRendererForRelease = nullptr;
    DrawingFixture::TearDown();
  }
  // The tick becomes the slot's last use, and eviction goes by that. The result stays -1 if no
  // slot is handed out.
  int32_t acquireAt(uint32_t room, uint32_t tick) {
    system.tickCount = tick;
    int32_t slot = -1;
    renderer->acquireRoomGeometrySlot(&slot, room);
    return slot;
  }
  // Appends n vertices numbered by their x and the indices 0..m-1; commits.
  VertexBatchWriter* batch(uint32_t kind, int32_t slot, uint32_t room, uint32_t n, uint32_t m) {
    // The writer is returned still open. The caller must hand it to `commitGeometryBatch`, or may
    // keep it open to see how a second writer of the same kind behaves.
    VertexBatchWriter* w = renderer->lockGeometryBatch(kind, slot, room);
    if (!w) return nullptr;
    const float normal[3] = {0, 1, 0};
    for (uint32_t i = 0; i < n; ++i)
      EXPECT_TRUE(w->appendVertex(float(i), 0.0f, 0.0f, normal, 0xFF00FF00u, 0.5f, 0.25f));
    for (uint32_t i = 0; i < m; ++i) EXPECT_TRUE(w->appendIndex(static_cast<uint16_t>(i)));
    return w;
  }
};

// Fifteen rooms fill all the slots, with ticks 100 to 114. The sixteenth gets slot 0, last used at
// 100, and only after its room 1000 was told to release it.
TEST_F(GeometrySlots, EvictsTheLeastRecentlyUsedSlotThroughItsRoom) {
  for (uint32_t k = 0; k < 15; ++k) ASSERT_EQ(acquireAt(1000 + k, 100 + k), static_cast<int32_t>(k));
  EXPECT_EQ(acquireAt(2000, 500), 0);
  EXPECT_EQ(gReleasedRooms, std::vector<uint32_t>{1000});
  EXPECT_EQ(renderer->geometrySlots[0].owner, 2000u);
  EXPECT_EQ(renderer->geometrySlots[0].lastUse, 500u);

  // Free slots go first, the lowest index of them, with no room told anything.
  renderer->releaseRoomGeometrySlot(1007, 7);
  renderer->releaseRoomGeometrySlot(1003, 3);
  renderer->releaseRoomGeometrySlot(9999, 4);   // not its owner: kept
  renderer->releaseRoomGeometrySlot(1005, 15);  // out of range: nothing
  gReleasedRooms.clear();
  // Slots 7 and 3 were freed in that order, but 3 is handed out first. Both go before any slot in
  // use, however old that one is.
  EXPECT_EQ(acquireAt(3000, 600), 3);
  EXPECT_EQ(acquireAt(3001, 601), 7);
  EXPECT_TRUE(gReleasedRooms.empty());
  EXPECT_EQ(renderer->geometrySlots[4].owner, 1004u);
  // Next oldest: slot 1 (used at 101).
  EXPECT_EQ(acquireAt(3002, 602), 1);
  EXPECT_EQ(gReleasedRooms, std::vector<uint32_t>{1001});
}

// Fills each writer to the brim: the append after the last one that fits must be refused without
// spoiling the batch, which still commits.
TEST_F(GeometrySlots, WritersRefuseAppendsPastTheirKindsCapacity) {
  struct Case {
    uint32_t kind, vertices, indices;
  };
  // Kinds 1 to 3 take the trim kinds' room: a room with a channel needs it.
  const Case cases[] = {{0, 60000, 64535}, {1, 10000, 20000}, {3, 10000, 20000}, {8, 10000, 64535}, {11, 10000, 20000}};
  const int32_t slot = acquireAt(1, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    VertexBatchWriter* w = renderer->lockGeometryBatch(c.kind, slot, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->vertexCapacity, c.vertices);
    EXPECT_EQ(w->indexCapacity, c.indices);
    const float p[3] = {1, 2, 3}, n[3] = {0, 0, 1}, uv[2] = {0, 0};
    // The loops may run one past the expected capacity, so a writer that accepts too much fails
    // the count instead of looping on.
    uint32_t accepted = 0;
    while (accepted <= c.vertices && w->appendVertex(p, n, 0u, uv)) ++accepted;
    EXPECT_EQ(accepted, c.vertices);
    EXPECT_EQ(w->pendingVertexCount(), c.vertices);
    uint32_t indices = 0;
    while (indices <= c.indices && w->appendIndex(1)) ++indices;
    EXPECT_EQ(indices, c.indices);
    EXPECT_TRUE(renderer->commitGeometryBatch(c.kind, w, 1));
  }
}

// Batches of one kind share a vertex and an index buffer. The second must begin at vertex 6 and
// index 9, where the committed first one ended, or it would overwrite it.
TEST_F(GeometrySlots, SecondBatchOfAKindStartsWhereTheFirstEnded) {
  const int32_t slot = acquireAt(7, 10);
  VertexBatchWriter* first = batch(4, slot, 7, 6, 9);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->vertexBaseOf(), 0u);
  EXPECT_EQ(first->indexBaseOf(), 0u);
  ASSERT_TRUE(renderer->commitGeometryBatch(4, first, 7));
  VertexBatchWriter* second = batch(4, slot, 7, 6, 6);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->vertexBaseOf(), 6u);
  EXPECT_EQ(second->indexBaseOf(), 9u);
  ASSERT_TRUE(renderer->commitGeometryBatch(4, second, 7));

  // The second batch drawn from its own range reads its own vertices.
  device->clearRecords();
  // Draws two triangles from index 9 with 6 as base vertex. The second batch's indices count from
  // 0 again, so index 0 must be moved on to vertex 6 by that base.
  ASSERT_TRUE(renderer->drawGeometryBatch(4, slot, 6, 6, 9, 2, -1, nullptr, nullptr, nullptr));
  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& d = device->draws()[0];
  EXPECT_EQ(d.call, DeviceCall::DrawIndexedPrimitive);
  EXPECT_EQ(d.baseVertexIndex, 6);
  EXPECT_EQ(d.startIndex, 9u);
  EXPECT_EQ(d.primitiveCount, 2u);
  EXPECT_EQ(d.stride, 36u);
  EXPECT_EQ(d.declaration, renderer->litVertexDeclaration);
  const auto v = litVertices(d);
  ASSERT_GE(v.size(), 1u);
  EXPECT_EQ(v[0].x, 0.0f);  // the second batch's vertex 0
  EXPECT_EQ(v[0].colour, 0xFF00FF00u);
  EXPECT_EQ(v[0].u, 0.5f);
  // Kind 4 is bound as 5, and `drawKind` is back at -1, its value when no draw is under way.
  EXPECT_EQ(renderer->boundKind, 5);
  EXPECT_EQ(renderer->drawKind, -1);
}

// A slot's write position must not carry over to its next room. Room 100 leaves it at 30, and room
// 500 must start at 0 in the same slot.
TEST_F(GeometrySlots, ReacquiredSlotDiscardsAndStartsAtTheFront) {
  ASSERT_EQ(acquireAt(100, 100), 0);
  ASSERT_TRUE(renderer->commitGeometryBatch(4, batch(4, 0, 100, 30, 30), 100));
  VertexBatchWriter* old = renderer->lockGeometryBatch(4, 0, 100);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->vertexBaseOf(), 30u);
  // Nothing was appended, but the writer is committed all the same, as an open one would leave
  // later writers of this kind without space.
  ASSERT_TRUE(renderer->commitGeometryBatch(4, old, 100));
  // Rooms 101 to 114 take the other slots at later ticks, which leaves slot 0, used at 100, as the
  // oldest.
  for (uint32_t k = 1; k < 15; ++k) acquireAt(100 + k, 100 + k);

  ASSERT_EQ(acquireAt(500, 1000), 0);  // evicts room 100
  VertexBatchWriter* w = renderer->lockGeometryBatch(4, 0, 500);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->vertexBaseOf(), 0u);
  EXPECT_EQ(w->indexBaseOf(), 0u);
  // The evicted room's own lock is now refused with the error line.
  EXPECT_EQ(renderer->lockGeometryBatch(5, 0, 100), nullptr);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(810)"), 1u);
  // A commit under the wrong room is refused but leaves the writer usable: room 500 still appends
  // to it and commits it below.
  EXPECT_FALSE(renderer->commitGeometryBatch(4, w, 100));
  const float normal[3] = {0, 1, 0};
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(w->appendVertex(7.0f, 0.0f, 0.0f, normal, 0xFFFFFFFFu, 0.0f, 0.0f));
  ASSERT_TRUE(w->appendIndex(1));
  EXPECT_TRUE(renderer->commitGeometryBatch(4, w, 500));
  // The new room's batch discards, and only what it wrote goes to the
  // buffers, not the rest of their capacity.
  const GeometryBuffers& rec = renderer->geometrySlots[0].surfaces[surfaceRecordIndex(4)];
  const LockRecord vertexLock = recordedLocks(rec.vertices.buffer)->back();
  const LockRecord indexLock = recordedLocks(rec.indices.buffer)->back();
  // Discard lets the driver hand out fresh memory, so draws still using the evicted room's data
  // are not disturbed or waited for.
  EXPECT_NE(vertexLock.flags & D3DLOCK_DISCARD, 0u);
  EXPECT_NE(indexLock.flags & D3DLOCK_DISCARD, 0u);
  EXPECT_EQ(vertexLock.offset, 0u);
  EXPECT_EQ(vertexLock.size, 2u * sizeof(LitVertex));
  EXPECT_EQ(indexLock.offset, 0u);
  // One 16-bit index, so 2 bytes.
  EXPECT_EQ(indexLock.size, 2u);
}

// While one writer of a kind is open, the next one is not null but accepts nothing. Callers
// therefore have to check their appends, not just the pointer.
TEST_F(GeometrySlots, ASecondWriterOfAnOpenKindFindsItFullAndTheFirstStillCommits) {
  const int32_t slot = acquireAt(9, 10);
  VertexBatchWriter* first = batch(4, slot, 9, 3, 3);
  ASSERT_NE(first, nullptr);
  VertexBatchWriter* second = renderer->lockGeometryBatch(4, slot, 9);
  ASSERT_NE(second, nullptr);
  const float normal[3] = {0, 1, 0};
  EXPECT_FALSE(second->appendVertex(1.0f, 0.0f, 0.0f, normal, 0xFFFFFFFFu, 0.0f, 0.0f));
  EXPECT_FALSE(second->appendIndex(0));
  // Committing the full writer succeeds and must not close the first, which is committed after it.
  EXPECT_TRUE(renderer->commitGeometryBatch(4, second, 9));
  ASSERT_TRUE(renderer->commitGeometryBatch(4, first, 9));
  // The first batch's vertices are where its base said, and the kind is open again.
  device->clearRecords();
  ASSERT_TRUE(renderer->drawGeometryBatch(4, slot, 0, 3, 0, 1, -1, nullptr, nullptr, nullptr));
  ASSERT_EQ(device->draws().size(), 1u);
  const auto v = litVertices(device->draws()[0]);
  ASSERT_GE(v.size(), 3u);
  EXPECT_EQ(v[2].x, 2.0f);
  VertexBatchWriter* third = batch(4, slot, 9, 1, 1);
  ASSERT_NE(third, nullptr);
  // The base is 3, the first batch's size, so the second writer used up no space.
  EXPECT_EQ(third->vertexBaseOf(), 3u);
  EXPECT_EQ(third->indexBaseOf(), 3u);
  EXPECT_TRUE(renderer->commitGeometryBatch(4, third, 9));
}

TEST_F(GeometrySlots, DrawsWithoutIndicesAndRefusesWhatItCannotDraw) {
  const int32_t slot = acquireAt(3, 10);
  ASSERT_TRUE(renderer->commitGeometryBatch(2, batch(2, slot, 3, 9, 0), 3));
  device->clearRecords();
  system.tickCount = 77;
  // A start index of -1 selects the draw without indices. The primitive count passed as 0 is then
  // not used: nine vertices make 9 / 3 = 3 triangles.
  ASSERT_TRUE(renderer->drawGeometryBatch(2, slot, 0, 9, -1, 0, -1, nullptr, nullptr, nullptr));
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].call, DeviceCall::DrawPrimitive);
  EXPECT_EQ(device->draws()[0].primitiveCount, 3u);
  EXPECT_EQ(device->draws()[0].startVertex, 0u);
  // Drawing counts as use, so a slot that is still being drawn moves to the back of the eviction
  // order.
  EXPECT_EQ(renderer->geometrySlots[slot].lastUse, 77u);

  const std::string before = output();
  // Kinds end at 11 and slots at 14, so these calls try one past each end and a negative slot.
  EXPECT_FALSE(renderer->drawGeometryBatch(12, slot, 0, 9, -1, 0, -1, nullptr, nullptr, nullptr));
  EXPECT_FALSE(renderer->drawGeometryBatch(2, 15, 0, 9, -1, 0, -1, nullptr, nullptr, nullptr));
  EXPECT_FALSE(renderer->drawGeometryBatch(2, -1, 0, 9, -1, 0, -1, nullptr, nullptr, nullptr));
  EXPECT_EQ(renderer->lockGeometryBatch(12, slot, 3), nullptr);
  EXPECT_EQ(renderer->lockGeometryBatch(0, 15, 3), nullptr);
  EXPECT_EQ(output(), before);  // out of range fails quietly
  renderer->bindSucceeds = false;
  EXPECT_FALSE(renderer->drawGeometryBatch(2, slot, 0, 9, -1, 0, -1, nullptr, nullptr, nullptr));
  EXPECT_EQ(device->draws().size(), 1u);  // a refused binding draws nothing
}

TEST_F(GeometrySlots, StatsListTheKindsInStorageOrder) {
  const int32_t slot = acquireAt(42, 10);
  // All twelve sizes differ, so each count in the result names the kind it came from.
  const uint32_t sizes[12] = {12, 3, 6, 9, 15, 18, 21, 24, 27, 30, 33, 36};  // vertices of kinds 0..11
  for (uint32_t kind = 0; kind < 12; ++kind) {
    ASSERT_TRUE(renderer->commitGeometryBatch(kind, batch(kind, slot, 42, sizes[kind], 0), 42));
  }
  int32_t owner = 0;
  uint32_t counts[12] = {};
  renderer->getGeometrySlotStats(slot, &owner, counts);
  EXPECT_EQ(owner, 42);
  const uint32_t expected[12] = {12, 15, 18, 21, 24, 27, 30, 33, 36, 3, 6, 9};  // 0, 4..11, 1, 2, 3
  for (int i = 0; i < 12; ++i) EXPECT_EQ(counts[i], expected[i]) << "position " << i;
  // For a slot out of range the outputs are left as they were, shown by the 5 put there
  // beforehand.
  owner = 5;
  renderer->getGeometrySlotStats(15, &owner, counts);
  EXPECT_EQ(owner, 5);
}

// A quad batch belongs to the slot's owner from begin to end: begin, append and end from another
// room are all refused. The size given at the start is a hard limit on the quads.
TEST_F(GeometrySlots, QuadBatchWritesCornersAndClosesToOtherRooms) {
  const int32_t slot = acquireAt(9, 10);
  EXPECT_FALSE(renderer->beginQuadBatch(slot, 8, 2));  // not the owner
  EXPECT_FALSE(renderer->beginQuadBatch(15, 9, 2));
  ASSERT_TRUE(renderer->beginQuadBatch(slot, 9, 2));
  const float n[3] = {0, 0, -1}, a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1}, d[2] = {1, 1};
  const float white[4] = {1, 1, 1, 1};
  EXPECT_FALSE(renderer->appendQuad(slot, 8, 0, 0, 0, n, a, b, c, d, 1, 2, white));
  EXPECT_TRUE(renderer->appendQuad(slot, 9, 1, 2, 3, n, a, b, c, d, 0.5f, 2.0f, white));
  EXPECT_TRUE(renderer->appendQuad(slot, 9, 4, 5, 6, n, a, b, c, d, 0.5f, 2.0f, white));
  EXPECT_FALSE(renderer->appendQuad(slot, 9, 7, 8, 9, n, a, b, c, d, 0.5f, 2.0f, white));  // two were asked for
  int32_t fv = -1, vc = -1, fi = -1, tc = -1;
  // The refused end must leave the batch open, since the owner ends it successfully on the next
  // line.
  EXPECT_FALSE(renderer->endQuadBatch(slot, 8, &fv, &vc, &fi, &tc));
  ASSERT_TRUE(renderer->endQuadBatch(slot, 9, &fv, &vc, &fi, &tc));
  EXPECT_EQ(fv, 0);
  // Two quads of four vertices and two triangles each give 8 vertices and 4 triangles.
  EXPECT_EQ(vc, 8);
  EXPECT_EQ(fi, 0);
  EXPECT_EQ(tc, 4);
  EXPECT_FALSE(renderer->appendQuad(slot, 9, 0, 0, 0, n, a, b, c, d, 1, 2, white));
  EXPECT_FALSE(renderer->endQuadBatch(slot, 9, &fv, &vc, &fi, &tc));

  // What the buffers hold, read back through a lock.
  GeometryBuffers& q = renderer->geometrySlots[slot].quadBatch;
  void* data = nullptr;
  // Offset 0 with size 0 locks the whole buffer.
  ASSERT_EQ(q.vertices.buffer->lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  DualUvVertex v[8];
  std::memcpy(v, data, sizeof v);
  q.vertices.buffer->unlock();
  ASSERT_EQ(q.indices.buffer->lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  uint16_t idx[12];
  std::memcpy(idx, data, sizeof idx);
  q.indices.buffer->unlock();
  // Each quad is the triangles (0, 1, 2) and (2, 1, 3) over its four vertices, and the second
  // quad's indices are raised by 4.
  const uint16_t expectIdx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(idx[i], expectIdx[i]) << i;
  // The corner offsets run from -0.5 to 0.5 across and from 0 to 2 upwards, so the first size
  // counts to each side and the second from the base. Texture coordinates are drawn in from the
  // edge, 0 to 0.01 and u = 1 to 0.99, but v = 1 stays 1.
  const float corners[4][4] = {
      {-0.5f, 2.0f, 0.01f, 0.01f}, {0.5f, 2.0f, 0.99f, 0.01f}, {-0.5f, 0.0f, 0.01f, 1.0f}, {0.5f, 0.0f, 0.99f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // All four vertices of a quad hold the same position; only the corner offsets tell them apart.
    EXPECT_EQ(v[4 + i].x, 4.0f);
    EXPECT_EQ(v[4 + i].z, 6.0f);
    EXPECT_EQ(v[4 + i].nz, -1.0f);
    EXPECT_EQ(v[4 + i].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].cornerU, corners[i][0]);
    EXPECT_EQ(v[i].cornerV, corners[i][1]);
    EXPECT_FLOAT_EQ(v[i].u, corners[i][2]);
    EXPECT_FLOAT_EQ(v[i].v, corners[i][3]);
  }
}

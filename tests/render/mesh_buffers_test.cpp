// The renderer's meshes on the recording device: ids, the shared dynamic
// mesh's growth, the writer pool, closing written meshes and clearing them
// all at game start.
#include <gtest/gtest.h>

#include <vector>

#include "render/room_geometry.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;

using Meshes = DrawingFixture;

// Drives the renderer's mesh table: creating a mesh yields an id, locking it hands out a writer
// from a pool, and unlocking adds what was written to the mesh's counts and returns the writer.
// Ids count upwards and stay retired after a release, so a stale id can be told from a live one.
// Refused calls are recognised by the error line they print, which the tests count in the captured
// output.
TEST_F(Meshes, IdsStartAtOneAndAreNeverReused) {
  // Starts at 7 so that the -1 written by the refused call shows. That call uses up no id either,
  // as the next mesh gets 1.
  int32_t bad = 7;
  EXPECT_EQ(renderer->createMesh(&bad, 2, 10, 10, false, false, 0), -1);
  EXPECT_EQ(bad, -1);
  int32_t first = 0, second = 0;
  EXPECT_EQ(renderer->createMesh(&first, 0, 10, 30, false, false, 0), 1);
  EXPECT_EQ(first, 1);
  renderer->releaseMesh(&first);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(renderer->createMesh(&second, 1, 10, 30, true, true, 0), 2);
  EXPECT_EQ(renderer->meshRecord(2)->vertices.stride, 36u);
  EXPECT_EQ(renderer->meshRecord(2)->vertices.declaration, renderer->litVertexDeclaration);

  // An id of -1 means no mesh and is released silently. A stale id prints an error line and stays
  // as the caller had it.
  int32_t none = -1;
  renderer->releaseMesh(&none);
  EXPECT_EQ(output().find("d3d error."), std::string::npos);
  int32_t stale = 1;
  renderer->releaseMesh(&stale);
  EXPECT_EQ(stale, 1);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(804)"), 1u);
  // Ids never handed out are refused with the error line.
  EXPECT_EQ(renderer->lockMesh(0, 9, 3, false, 0), nullptr);
  EXPECT_EQ(renderer->lockMeshIndices(9, 3), nullptr);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(802)"), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(803)"), 1u);
}

TEST_F(Meshes, DynamicMeshGrowsOnlyWhenTheRequestReachesItsCapacity) {
  struct Step {
    uint32_t vertices;
    uint32_t capacityAfter;
  };
  // A request that reaches the capacity grows it to the request plus 16: 100 gives 116, and 116
  // reaches 116 and gives 132. The 50 fits and changes nothing. The 10 indices get room for 14
  // once and then fit.
  const Step steps[] = {{100, 116}, {116, 132}, {50, 132}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.vertices);
    // A different frame number in each step shows that the stamp is renewed even when the buffers
    // do not grow.
    renderer->clientFrameNumber = s.vertices;
    // Reset for each step, yet it comes back as 1, because the steps share one dynamic mesh.
    int32_t id = -1;
    VertexBatchWriter* w = renderer->createDynamicMesh(D3DLOCK_DISCARD, &id, s.vertices, 10, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(id, 1);
    GeometryBuffers* rec = renderer->meshRecord(id);
    EXPECT_EQ(rec->vertices.capacity, s.capacityAfter);
    EXPECT_EQ(rec->vertices.stride, 32u);
    EXPECT_EQ(rec->indices.capacity, 14u);
    EXPECT_EQ(rec->stamp, static_cast<int32_t>(s.vertices));
    EXPECT_EQ(w->indexCapacity, 14u);
    EXPECT_EQ(w->indicesOpen, 1);
    renderer->unlockMesh(w);
  }
}

TEST_F(Meshes, WriterPoolGrowsByBlocksOf500) {
  std::vector<VertexBatchWriter*> taken;
  // Takes exactly the first block without giving any back, so the next request has to add a second
  // block.
  for (int i = 0; i < 500; ++i) taken.push_back(renderer->takeWriter());
  EXPECT_EQ(renderer->writerPool.blocks.count, 1u);
  VertexBatchWriter* w501 = renderer->takeWriter();
  ASSERT_NE(w501, nullptr);
  EXPECT_EQ(renderer->writerPool.blocks.count, 2u);
  // Adding a block must not hand out a record that is still in use.
  for (VertexBatchWriter* w : taken) EXPECT_NE(w, w501);
  EXPECT_EQ(w501->slotIndex, -1);
  EXPECT_EQ(w501->pendingVertices, 0u);
}

TEST_F(Meshes, UnlockMovesTheCursorsAndGivesTheWriterBack) {
  int32_t id = -1;
  renderer->createMesh(&id, 1, 64, 96, true, true, 0);
  // Room for 8 vertices is asked for and 5 are written; the count after unlocking follows what was
  // written.
  VertexBatchWriter* w = renderer->lockMesh(0, id, 8, true, 0);
  ASSERT_NE(w, nullptr);
  const float p[3] = {0, 0, 0}, n[3] = {0, 1, 0};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(w->appendVertex(p, n, 0u, 0.0f, 0.0f));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(w->appendIndex(static_cast<uint16_t>(i)));
  const uint32_t freeBefore = renderer->writerPool.freeRecords.count;
  renderer->unlockMesh(w);
  EXPECT_EQ(renderer->writerPool.freeRecords.count, freeBefore + 1);
  uint32_t vc = 0, ic = 0;
  renderer->meshCounts(id, &vc, &ic);
  EXPECT_EQ(vc, 5u);
  EXPECT_EQ(ic, 7u);

  // Index writing resumes behind the 7 already there, and 3 more make 10, although room for 6 was
  // asked for.
  VertexBatchWriter* more = renderer->lockMeshIndices(id, 6);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->indexBaseOf(), 7u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(more->appendIndex(1));
  renderer->unlockMeshIndices(more);
  renderer->meshCounts(id, &vc, &ic);
  EXPECT_EQ(ic, 10u);

  // A writer whose mesh went away still goes back to the pool.
  VertexBatchWriter* orphan = renderer->lockMesh(0, id, 4, false, 0);
  ASSERT_NE(orphan, nullptr);
  // A copy is released because releaseMesh overwrites its argument with -1, and the old id is
  // needed for the last query.
  int32_t gone = id;
  renderer->releaseMesh(&gone);
  const uint32_t freeNow = renderer->writerPool.freeRecords.count;
  renderer->unlockMesh(orphan);
  EXPECT_EQ(renderer->writerPool.freeRecords.count, freeNow + 1);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(805)"), 1u);
  vc = ic = 99;
  renderer->meshCounts(id, &vc, &ic);  // no mesh: untouched
  EXPECT_EQ(vc, 99u);
}

TEST_F(Meshes, ClearMeshesReleasesEveryMeshAndResetsTheSlots) {
  int32_t dynamicId = -1, a = -1, b = -1;
  // The dynamic mesh takes id 1, so a and b become 2 and 3. It is cleared too, but the message
  // counts only the other two.
  renderer->unlockMesh(renderer->createDynamicMesh(0, &dynamicId, 10, 10, false));
  renderer->createMesh(&a, 0, 10, 10, false, false, 0);
  renderer->createMesh(&b, 1, 10, 10, false, false, 0);
  int32_t slot = -1;
  // The slot is filled and committed so that it holds a real vertex buffer, which makes the null
  // after the clear meaningful.
  renderer->acquireRoomGeometrySlot(&slot, 5);
  ASSERT_TRUE(renderer->commitGeometryBatch(0, renderer->lockGeometryBatch(0, slot, 5), 5));
  ASSERT_NE(renderer->geometrySlots[slot].surfaces[0].vertices.buffer, nullptr);

  renderer->clearMeshes();
  EXPECT_EQ(renderer->dynamicMeshId, -1);
  EXPECT_EQ(renderer->meshRecord(a), nullptr);
  EXPECT_EQ(renderer->meshRecord(b), nullptr);
  EXPECT_EQ(occurrences("Released 2 meshes still held at game start"), 1u);
  EXPECT_EQ(renderer->geometrySlots[slot].owner, 0xFFFFFFFFu);
  EXPECT_EQ(renderer->geometrySlots[slot].surfaces[0].vertices.buffer, nullptr);
  // The ids of the cleared meshes are refused, and new ones go on counting.
  renderer->releaseMesh(&a);
  EXPECT_EQ(a, 2);
  int32_t c = -1;
  // Ids 1 to 3 are spent, and clearing does not start the count again.
  EXPECT_EQ(renderer->createMesh(&c, 0, 10, 10, false, false, 0), 4);
}

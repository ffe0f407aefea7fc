// The room-geometry cache: 15 slots of per-kind buffers, handed to rooms,
// taken back from the least recently used one, and drawn from every frame.
#include <algorithm>
#include <cstring>

#include "core/colour.h"
#include "platform/system/system_layer.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;

namespace {

// While this is null, acquireRoomGeometrySlot evicts a room without telling it.
RoomRenderDataReleaser gReleaser = nullptr;

uint32_t now() { return platform::sys().getTickCount(); }

bool validSlot(int32_t slot) { return slot >= 0 && slot < kGeometrySlotCount; }

}  // namespace

void installRoomRenderDataReleaser(RoomRenderDataReleaser releaser) { gReleaser = releaser; }
RoomRenderDataReleaser roomRenderDataReleaser() { return gReleaser; }

// Every vertex capacity stays below 65536, so a 16-bit index can reach any vertex of a buffer.
// Kinds other than 0 and 8 share the last pair.
SurfaceCapacity surfaceKindCapacity(uint32_t kind) {
  if (kind == 0) return {60000, 64535};
  if (kind == 8) return {10000, 64535};
  // Kinds 1 to 3 carry room channels and trims: they take the trim kinds'
  // capacities, as three vertices would refuse every such room.
  return {10000, 20000};
}

// Empties the surface records but keeps their device buffers, so the slot's next owner need not
// create them again. With discardNext set, the next batch starts at 0 instead of at the cursor.
void D3D9Renderer::rewindGeometrySlot(RoomGeometrySlot& slot) {
  for (GeometryBuffers& s : slot.surfaces) {
    s.vertices.discardNext = 1;
    s.vertices.cursor = 0;
    s.indices.discardNext = 1;
    s.indices.cursor = 0;
  }
}

// Unlike rewindGeometrySlot, this gives up the surface buffers themselves; lockGeometryBatch
// creates a kind's pair again once it finds no vertex buffer.
void D3D9Renderer::resetGeometrySlot(RoomGeometrySlot& slot) {
  slot.owner = 0xFFFFFFFFu;
  slot.lastUse = 0;
  for (GeometryBuffers& s : slot.surfaces) {
    s.vertices.release();
    s.indices.release();
  }
}

// Takes the first free slot, or evicts the one with the oldest lastUse when all are owned, so it
// never fails. It does not check whether the room already holds a slot: a second call for the same
// room claims another one.
RoomGeometrySlot* D3D9Renderer::acquireRoomGeometrySlot(int32_t* slot, uint32_t roomId) {
  int32_t chosen = -1;
  for (int32_t i = 0; i < kGeometrySlotCount; ++i) {
    if (geometrySlots[i].owner == 0xFFFFFFFFu) {
      chosen = i;
      break;
    }
  }
  if (chosen < 0) {
    chosen = 0;
    for (int32_t i = 1; i < kGeometrySlotCount; ++i) {
      // The strict comparison keeps the lowest index among slots used in the same millisecond.
      if (geometrySlots[i].lastUse < geometrySlots[chosen].lastUse) chosen = i;
    }
    RoomGeometrySlot& taken = geometrySlots[chosen];
    // The room gives the slot back through releaseRoomGeometrySlot and
    // rebuilds when it is drawn again.
    if (gReleaser) gReleaser(taken.owner);
    // Needed even though releaseRoomGeometrySlot rewinds too: with no releaser installed, nothing
    // else would have reset the old room's cursors.
    rewindGeometrySlot(taken);
  }
  RoomGeometrySlot& s = geometrySlots[chosen];
  s.owner = roomId;
  s.lastUse = now();
  if (slot) *slot = chosen;
  return &s;
}

// The owner test makes a late release harmless: a room that lost its slot to eviction cannot free
// it from under the new owner.
void D3D9Renderer::releaseRoomGeometrySlot(uint32_t roomId, int32_t slot) {
  if (!validSlot(slot) || geometrySlots[slot].owner != roomId) return;
  geometrySlots[slot].owner = 0xFFFFFFFFu;
  rewindGeometrySlot(geometrySlots[slot]);
}

// Opens a batch for one surface kind of a slot the room owns. The caller fills the returned writer
// and passes it to commitGeometryBatch, which copies the data into the device buffers. Null means
// a bad slot or kind, failed buffer creation, another owner, or no writer to be had.
VertexBatchWriter* D3D9Renderer::lockGeometryBatch(uint32_t surfaceKind, int32_t slot, uint32_t roomId) {
  if (!validSlot(slot) || surfaceKind >= kSurfaceKindCount) return nullptr;
  RoomGeometrySlot& s = geometrySlots[slot];
  GeometryBuffers& record = s.surfaces[surfaceRecordIndex(surfaceKind)];
  // Buffers are made on a kind's first use, so kinds a room never writes cost nothing. If either
  // one fails, both are released, as a lone vertex buffer would pass this test next time.
  if (!record.vertices.buffer) {
    const SurfaceCapacity c = surfaceKindCapacity(surfaceKind);
    if (!record.vertices.createVertexBuffer(*this, c.vertices, kLitVertexStride, litVertexDeclaration, device, true) ||
        !record.indices.createIndexBuffer(*this, c.indices, device, true)) {
      record.vertices.release();
      record.indices.release();
      return nullptr;
    }
  }
  if (s.owner != roomId) {
    logD3dFailure(D3dCallSite::SlotOwnedByAnotherRoom);
    return nullptr;
  }
  s.lastUse = now();
  VertexBatchWriter* w = takeWriter();
  if (!w) return nullptr;
  w->slotIndex = slot;
  DynamicVertexBuffer& vb = record.vertices;
  DynamicIndexBuffer& ib = record.indices;
  w->vertexCapacity = vb.capacity;
  w->indexCapacity = ib.capacity;
  w->indicesOpen = 0;
  // One writer a record: a second one finds the kind full.
  if (record.staging) return w;
  record.staging = 1;
  // The batch may use the rest of the buffers, megabytes of which a room
  // writes a little: it is staged and only what was written goes to the
  // buffers at the commit. It starts where the commit's locks will, at 0 on
  // a rewound buffer (which they discard), else at the cursor.
  w->vertexBase = vb.discardNext ? 0 : vb.cursor;
  w->indexBase = ib.discardNext ? 0 : ib.cursor;
  // The min keeps the unsigned subtraction from wrapping when the base lies at or past the
  // capacity. For kind 0 with the cursor at 1200, 60000 - 1200 leaves 58800 vertices to stage.
  w->vertexWrite = w->stageVertices(vb.capacity - std::min(w->vertexBase, vb.capacity));
  w->indexWrite = w->stageIndices(ib.capacity - std::min(w->indexBase, ib.capacity));
  return w;
}

// Copies the staged vertices and indices into the slot's buffers and returns the writer with
// giveWriter. The slot must still belong to the room, since an eviction after lockGeometryBatch
// may have passed it on.
bool D3D9Renderer::commitGeometryBatch(uint32_t surfaceKind, VertexBatchWriter* writer, uint32_t roomId) {
  if (surfaceKind >= kSurfaceKindCount || !writer || !validSlot(writer->slotIndex)) return false;
  RoomGeometrySlot& s = geometrySlots[writer->slotIndex];
  if (s.owner != roomId) {
    logD3dFailure(D3dCallSite::CommitSlotOwnedByAnotherRoom);
    return false;
  }
  s.lastUse = now();
  GeometryBuffers& record = s.surfaces[surfaceRecordIndex(surfaceKind)];
  bool copied = true;
  // Only a writer with both staging areas holds the record open, so only that one clears the
  // staging flag.
  if (writer->vertexWrite && writer->indexWrite) {
    record.staging = 0;
    if (const uint32_t n = writer->pendingVertices; n > 0) {
      uint32_t start = 0;
      void* to = record.vertices.lockVertices(n, &start, false);
      // The writer's base was fixed when the batch was opened. A lock that starts elsewhere still
      // receives the data, but the result turns false because the batch is not where the writer
      // placed it.
      copied = to && start == writer->vertexBase;
      if (to) {
        std::memcpy(to, writer->vertexWrite, static_cast<size_t>(n) * sizeof(LitVertex));
        record.vertices.unlockVertices(static_cast<int32_t>(n));
      }
    }
    if (const uint32_t n = writer->pendingIndices; n > 0) {
      uint32_t start = 0;
      void* to = record.indices.lockIndices(static_cast<int32_t>(n), &start, false);
      // Keeps an earlier vertex failure, so true means that both parts landed at their expected
      // bases.
      copied = copied && to && start == writer->indexBase;
      if (to) {
        std::memcpy(to, writer->indexWrite, static_cast<size_t>(n) * sizeof(uint16_t));
        record.indices.unlockIndices(static_cast<int32_t>(writer->indexBase + n));
      }
    }
  }
  giveWriter(writer);
  return copied;
}

// Draws a range of one kind's buffers, indexed or, with a negative firstIndex, straight from the
// vertices. A valid slot counts as used even if the draw then fails, which keeps it from being the
// next one evicted.
bool D3D9Renderer::drawGeometryBatch(uint32_t surfaceKind, int32_t slot, int32_t firstVertex, int32_t vertexCount,
                                     int32_t firstIndex, int32_t triangleCount, TextureHandle texture,
                                     const float* worldMatrix, const float* sceneColourIn, const float* unitColourIn) {
  if (surfaceKind >= kSurfaceKindCount || !validSlot(slot)) return false;
  RoomGeometrySlot& s = geometrySlots[slot];
  s.lastUse = now();
  GeometryBuffers& record = s.surfaces[surfaceRecordIndex(surfaceKind)];
  if (!device || !record.vertices.buffer) return false;
  if (const auto r = device->setVertexDeclaration(litVertexDeclaration); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::GeometryDeclaration, r);
    return false;
  }
  if (const auto r = device->setStreamSource(0, record.vertices.buffer, 0, record.vertices.stride); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::GeometryStream, r);
    return false;
  }
  if (firstIndex >= 0) {
    if (const auto r = device->setIndices(record.indices.buffer); d3d9::FAILED(r)) {
      logD3dError(D3dCallSite::GeometryIndices, r);
      return false;
    }
  }
  // Set only around bindDrawShader and put back before its result is tested, so a failed bind does
  // not leave the value behind.
  drawKind = 5;
  const bool bound =
      bindDrawShader(texture, worldMatrix, viewMatrix.data(), projectionMatrix.data(), sceneColourIn, unitColourIn);
  drawKind = -1;
  if (!bound) return false;
  // Without indices the triangle count comes from the vertices: 36 make 12. With them, firstVertex
  // is added to each index, so a batch's indices count from its own first vertex.
  const auto r = firstIndex < 0 ? device->drawPrimitive(d3d9::D3DPT_TRIANGLELIST, static_cast<uint32_t>(firstVertex),
                                                        static_cast<uint32_t>(vertexCount / 3))
                                : device->drawIndexedPrimitive(
                                      d3d9::D3DPT_TRIANGLELIST, firstVertex, 0, static_cast<uint32_t>(vertexCount),
                                      static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(triangleCount));
  if (d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::GeometryDraw, r);
    return false;
  }
  return true;
}

// Opens the slot's quad batch for at most n quads; appendQuad then fills it and endQuadBatch
// closes it. The renderer keeps a single set of quad fields, so only one such batch can be open at
// a time.
bool D3D9Renderer::beginQuadBatch(int32_t slot, uint32_t roomId, uint32_t n) {
  if (!validSlot(slot) || geometrySlots[slot].owner != roomId) {
    logD3dFailure(D3dCallSite::QuadBatchSlot);
    return false;
  }
  // Cleared first so that after a failed begin both appendQuad and endQuadBatch refuse to work.
  quadSlot = -1;
  RoomGeometrySlot& s = geometrySlots[slot];
  s.lastUse = now();
  GeometryBuffers& q = s.quadBatch;
  // A quad takes 4 vertices and 6 indices, so 100 quads need 400 and 600. Larger buffers from an
  // earlier batch are kept.
  if (!q.vertices.buffer || q.vertices.capacity < 4 * n) {
    q.vertices.release();
    if (!q.vertices.createVertexBuffer(*this, 4 * n, sizeof(DualUvVertex), dualUvVertexDeclaration, device, true)) {
      return false;
    }
  }
  quadVertexWrite = static_cast<DualUvVertex*>(q.vertices.lockVertices(q.vertices.capacity, nullptr, true));
  if (!q.indices.buffer || q.indices.capacity < 6 * n) {
    q.indices.release();
    if (!q.indices.createIndexBuffer(*this, 6 * n, device, true)) {
      if (quadVertexWrite) q.vertices.unlockVertices(0);
      return false;
    }
  }
  quadIndexWrite = static_cast<uint16_t*>(q.indices.lockIndices(static_cast<int32_t>(6 * n), nullptr, true));
  // Both locks are needed; if only one succeeded it is undone with a count of 0, so no buffer
  // stays locked.
  if (!quadVertexWrite || !quadIndexWrite) {
    if (quadVertexWrite) q.vertices.unlockVertices(0);
    if (quadIndexWrite) q.indices.unlockIndices(0);
    quadVertexWrite = nullptr;
    quadIndexWrite = nullptr;
    return false;
  }
  quadSlot = slot;
  quadVertexCount = quadIndexCount = quadCount = 0;
  quadLimit = n;
  return true;
}

// Writes one quad through the pointers locked by beginQuadBatch. It returns false without writing
// when no batch is open for this slot and room or the limit is reached.
bool D3D9Renderer::appendQuad(int32_t slot, uint32_t roomId, float x, float y, float z, const float* normal,
                              const float* uv0, const float* uv1, const float* uv2, const float* uv3, float halfWidth,
                              float height, const float* colour) {
  if (quadSlot < 0 || slot != quadSlot || geometrySlots[slot].owner != roomId || quadCount >= quadLimit) return false;
  const uint16_t q = static_cast<uint16_t>(quadVertexCount);
  // Two triangles share the edge between corners 1 and 2. The second quad starts at vertex 4 and
  // gets 4, 5, 6, 6, 5, 7.
  const uint16_t idx[6] = {q,
                           static_cast<uint16_t>(q + 1),
                           static_cast<uint16_t>(q + 2),
                           static_cast<uint16_t>(q + 2),
                           static_cast<uint16_t>(q + 1),
                           static_cast<uint16_t>(q + 3)};
  for (int i = 0; i < 6; ++i) quadIndexWrite[quadIndexCount + i] = idx[i];
  const uint32_t packed = core::packColour(colour[0], colour[1], colour[2], colour[3]);
  const float* uvs[4] = {uv0, uv1, uv2, uv3};
  // Moves the texture coordinates inwards by 0.01 at the left, right and upper edges; the lower
  // edge stays as given.
  const float du[4] = {0.01f, -0.01f, 0.01f, -0.01f};
  const float dv[4] = {0.01f, 0.01f, 0.0f, 0.0f};
  // All four vertices store the same x, y, z, so these offsets alone tell the corners apart. A
  // half width of 0.5 and a height of 2 give (-0.5, 2), (0.5, 2), (-0.5, 0) and (0.5, 0), placing
  // the anchor at the middle of the lower edge.
  const float cu[4] = {-halfWidth, halfWidth, -halfWidth, halfWidth};
  const float cv[4] = {height, height, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    DualUvVertex& v = quadVertexWrite[quadVertexCount + i];
    v = {x, y, z, normal[0], normal[1], normal[2], packed, uvs[i][0] + du[i], uvs[i][1] + dv[i], cu[i], cv[i]};
  }
  quadVertexCount += 4;
  quadIndexCount += 6;
  quadCount += 1;
  return true;
}

// Unlocks both buffers and reports the range to draw. Ten quads give 40 vertices and 20 triangles,
// with both starts at 0 because a quad batch fills its buffers from the beginning. Each output
// pointer may be null.
bool D3D9Renderer::endQuadBatch(int32_t slot, uint32_t roomId, int32_t* firstVertex, int32_t* vertexCount,
                                int32_t* firstIndex, int32_t* triangleCount) {
  if (quadSlot < 0 || slot != quadSlot || geometrySlots[slot].owner != roomId) return false;
  RoomGeometrySlot& s = geometrySlots[slot];
  s.lastUse = now();
  s.quadBatch.vertices.unlockVertices(static_cast<int32_t>(quadVertexCount));
  s.quadBatch.indices.unlockIndices(static_cast<int32_t>(quadIndexCount));
  if (firstVertex) *firstVertex = 0;
  if (vertexCount) *vertexCount = static_cast<int32_t>(quadVertexCount);
  if (firstIndex) *firstIndex = 0;
  if (triangleCount) *triangleCount = static_cast<int32_t>(2 * quadCount);
  quadSlot = -1;
  quadVertexWrite = nullptr;
  quadIndexWrite = nullptr;
  return true;
}

// Returns 1 for a valid slot and 0 otherwise; a free slot reports its owner as -1. The counts
// array needs room for kSurfaceKindCount entries.
int32_t D3D9Renderer::getGeometrySlotStats(int32_t slot, int32_t* owner, uint32_t* counts) {
  if (!validSlot(slot)) return 0;
  const RoomGeometrySlot& s = geometrySlots[slot];
  if (owner) *owner = static_cast<int32_t>(s.owner);
  if (counts) {
    // Entries follow storage order, not kind numbers: counts[1] belongs to kind 4 and counts[9] to
    // kind 1.
    for (uint32_t i = 0; i < kSurfaceKindCount; ++i) counts[i] = s.surfaces[i].vertices.cursor;
  }
  return 1;
}

}  // namespace render

// The renderer's meshes: vertex and index buffers kept by id, the shared
// dynamic mesh of deformed model vertices, and the writers that fill them.
#include "core/log.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

// Incremented before each use, so that the first id is 1 and table slot 0 stays empty.
uint32_t gMeshIdCounter = 0;

// Takes a writer from the pool and resets it, so nothing is left over from its last use. Callers
// must handle null and return the writer through one of the unlock methods.
VertexBatchWriter* D3D9Renderer::takeWriter() {
  return core::takeBlockPoolRecord(writerPool, [](VertexBatchWriter& w) { w.resetForTake(); });
}

void D3D9Renderer::giveWriter(VertexBatchWriter* writer) {
  if (writer) core::giveBlockPoolRecord(writerPool, writer);
}

GeometryBuffers* D3D9Renderer::meshRecord(int32_t id) const {
  // Without this test the cast would turn -1 into 4294967295 as a table index.
  if (id < 0) return nullptr;
  return core::ptrArrayAt(meshTable, static_cast<uint32_t>(id));
}

namespace {

// The new record belongs to the mesh table once the caller has stored it there; the release
// methods delete it.
GeometryBuffers* makeMeshRecord(uint32_t id) {
  auto* record = new GeometryBuffers;
  record->id = id;
  record->indices.inUse = 1;
  return record;
}

// The vertex part of a writer: count vertices locked from the buffer's cursor.
bool lockWriterVertices(VertexBatchWriter& w, DynamicVertexBuffer& vb, uint32_t count, uint32_t lockFlags) {
  const bool discard = (lockFlags & platform::d3d9::D3DLOCK_DISCARD) != 0;
  w.vertexWrite = static_cast<LitVertex*>(vb.lockVertices(count, &w.vertexBase, discard));
  w.vertexCapacity = vb.capacity;
  // On failure vertexWrite is null. The lock methods below still return the writer, so code that
  // fills it has to check that pointer.
  return w.vertexWrite != nullptr;
}

void lockWriterIndices(VertexBatchWriter& w, DynamicIndexBuffer& ib, int32_t count, bool discard) {
  w.indexWrite = static_cast<uint16_t*>(ib.lockIndices(count, &w.indexBase, discard));
  w.indicesOpen = w.indexWrite ? 1 : 0;
  w.pendingIndices = 0;
  w.indexCapacity = ib.capacity;
}

}  // namespace

// Gives out a writer on the one shared mesh, which is created on first use and keeps its id until
// the meshes are cleared. A request that does not fit replaces the buffer, so earlier contents are
// lost. Null means that no writer was available.
VertexBatchWriter* D3D9Renderer::createDynamicMesh(uint32_t lockFlags, int32_t* id, uint32_t vertexCount,
                                                   uint32_t indexCount, bool withIndices) {
  if (dynamicMeshId == -1) {
    const uint32_t newId = ++gMeshIdCounter;
    core::setPtrArrayAt(meshTable, newId, makeMeshRecord(newId));
    dynamicMeshId = static_cast<int32_t>(newId);
  }
  if (id) *id = dynamicMeshId;
  GeometryBuffers* record = meshRecord(dynamicMeshId);
  record->stamp = static_cast<int32_t>(clientFrameNumber);
  // A request equal to the capacity also replaces the buffer: 100 vertices in a buffer of 100 lead
  // to one of 116. The spare room lets slightly larger requests pass without another replacement.
  if (vertexCount >= record->vertices.capacity) {
    record->vertices.release();
    record->vertices.createVertexBuffer(*this, vertexCount + 16, kEntityVertexStride, entityVertexDeclaration, device,
                                        true);
  }
  if (indexCount >= record->indices.capacity) {
    record->indices.release();
    record->indices.createIndexBuffer(*this, indexCount + 4, device, true);
    // lockMeshIndices opens the indices only while this is set.
    record->indices.inUse = 1;
  }
  VertexBatchWriter* w = takeWriter();
  if (!w) {
    logD3dFailure(D3dCallSite::MeshWriterUnavailable);
    return nullptr;
  }
  w->slotIndex = dynamicMeshId;
  lockWriterVertices(*w, record->vertices, vertexCount, lockFlags);
  if (withIndices) {
    lockWriterIndices(*w, record->indices, static_cast<int32_t>(indexCount),
                      (lockFlags & platform::d3d9::D3DLOCK_DISCARD) != 0);
  }
  return w;
}

int32_t D3D9Renderer::createMesh(int32_t* id, uint32_t layout, uint32_t vertexCapacity, uint32_t indexCapacity,
                                 bool dynamicVertices, bool dynamicIndices, uint32_t) {
  // Layout 0 uses entity vertices and layout 1 lit vertices; other values are refused before an id
  // is used up.
  if (layout > 1) {
    if (id) *id = -1;
    return -1;
  }
  const uint32_t newId = ++gMeshIdCounter;
  GeometryBuffers* record = makeMeshRecord(newId);
  core::setPtrArrayAt(meshTable, newId, record);
  if (layout == 0) {
    record->vertices.createVertexBuffer(*this, vertexCapacity, kEntityVertexStride, entityVertexDeclaration, device,
                                        dynamicVertices);
  } else {
    record->vertices.createVertexBuffer(*this, vertexCapacity, kLitVertexStride, litVertexDeclaration, device,
                                        dynamicVertices);
  }
  record->indices.createIndexBuffer(*this, indexCapacity, device, dynamicIndices);
  record->indices.inUse = 1;
  if (id) *id = static_cast<int32_t>(newId);
  return static_cast<int32_t>(newId);
}

// Opens a mesh's vertices, and its indices only on request, so that a caller can rewrite the
// vertices and keep the existing indices. Each successful call needs one unlockMesh.
VertexBatchWriter* D3D9Renderer::lockMesh(uint32_t lockFlags, int32_t id, uint32_t vertexCount, bool withIndices,
                                          uint32_t) {
  GeometryBuffers* record = meshRecord(id);
  if (!record) {
    logD3dFailure(D3dCallSite::LockMeshMissing);
    return nullptr;
  }
  VertexBatchWriter* w = takeWriter();
  if (!w) {
    logD3dFailure(D3dCallSite::MeshWriterUnavailable);
    return nullptr;
  }
  w->slotIndex = id;
  // The pointer is typed as lit vertices even for a mesh with the entity layout; the code that
  // fills it must cast to the layout the mesh was created with.
  lockWriterVertices(*w, record->vertices, vertexCount, lockFlags);
  if (withIndices) lockWriterIndices(*w, record->indices, 0, (lockFlags & platform::d3d9::D3DLOCK_DISCARD) != 0);
  return w;
}

VertexBatchWriter* D3D9Renderer::lockMeshIndices(int32_t id, uint32_t indexCount) {
  GeometryBuffers* record = meshRecord(id);
  if (!record) {
    logD3dFailure(D3dCallSite::LockMeshIndicesMissing);
    return nullptr;
  }
  VertexBatchWriter* w = takeWriter();
  if (!w) {
    logD3dFailure(D3dCallSite::MeshWriterUnavailable);
    return nullptr;
  }
  w->slotIndex = id;
  if (record->indices.inUse) lockWriterIndices(*w, record->indices, static_cast<int32_t>(indexCount), false);
  // Repeated for the case where inUse is clear and the index lock above was skipped.
  w->pendingIndices = 0;
  w->indexCapacity = record->indices.capacity;
  return w;
}

void D3D9Renderer::unlockMesh(VertexBatchWriter* writer) {
  if (!writer) return;
  GeometryBuffers* record = meshRecord(writer->slotIndex);
  if (!record) {
    logD3dFailure(D3dCallSite::UnlockMeshMissing);
  } else {
    // The locked flags are tested separately because lockMesh may have opened the vertices alone.
    if (record->vertices.locked) record->vertices.unlockVertices(static_cast<int32_t>(writer->pendingVertices));
    if (record->indices.locked) {
      // Indices are closed with their end position, the base plus the number written: base 12 with
      // 6 written gives 18. Vertices are closed with the number written.
      record->indices.unlockIndices(static_cast<int32_t>(writer->indexBase + writer->pendingIndices));
    }
  }
  // The writer goes back even when its mesh is gone: it would be lost otherwise.
  giveWriter(writer);
}

void D3D9Renderer::unlockMeshIndices(VertexBatchWriter* writer) {
  if (!writer) return;
  GeometryBuffers* record = meshRecord(writer->slotIndex);
  if (!record) {
    logD3dFailure(D3dCallSite::UnlockMeshIndicesMissing);
  } else if (record->indices.locked) {
    record->indices.unlockIndices(static_cast<int32_t>(writer->indexBase + writer->pendingIndices));
  }
  // As in unlockMesh, the writer returns to the pool even when the mesh is missing.
  giveWriter(writer);
}

// Deletes the mesh and sets the caller's id to -1, so that a second call does nothing. For an id
// without a record it logs the failure and leaves the id unchanged.
void D3D9Renderer::releaseMesh(int32_t* id) {
  if (!id || *id == -1) return;
  GeometryBuffers* record = meshRecord(*id);
  if (!record) {
    logD3dFailure(D3dCallSite::ReleaseMeshMissing);
    return;
  }
  // The table entry goes first, so that it does not point at a deleted record.
  core::setPtrArrayAt(meshTable, static_cast<uint32_t>(*id), nullptr);
  *id = -1;
  delete record;  // the buffers give their device objects back
}

// Reports the buffers' cursors, not their capacities. The outputs stay untouched when the id has
// no record.
void D3D9Renderer::meshCounts(int32_t id, uint32_t* vertexCount, uint32_t* indexCount) {
  const GeometryBuffers* record = meshRecord(id);
  if (!record) return;
  if (vertexCount) *vertexCount = record->vertices.cursor;
  if (indexCount) *indexCount = record->indices.cursor;
}

void D3D9Renderer::clearMeshes() {
  // The shared mesh goes first through releaseMesh, which sets dynamicMeshId to -1 so that the
  // next use creates a new one. It is thereby left out of the count below.
  releaseMesh(&dynamicMeshId);
  // Meshes still held would keep device buffers and ids into a freed table.
  uint32_t released = 0;
  for (uint32_t i = 0; i < meshTable.count; ++i) {
    if (GeometryBuffers* record = meshTable.items[i]) {
      delete record;
      meshTable.items[i] = nullptr;
      ++released;
    }
  }
  if (released) core::gLog().debugPrint(u"Released %ld meshes still held at game start", released);
  core::freeArrayStorage(meshTable);
  for (RoomGeometrySlot& slot : geometrySlots) resetGeometrySlot(slot);
}

// Unlike clearMeshes, this also releases the quad buffers of the room slots and reports nothing.
void D3D9Renderer::destroyMeshesAndSlots() {
  for (uint32_t i = 0; i < meshTable.count; ++i) delete meshTable.items[i];
  core::freeArrayStorage(meshTable);
  // The loop has already deleted the shared mesh's record, so only its id is left to reset.
  dynamicMeshId = -1;
  for (RoomGeometrySlot& slot : geometrySlots) {
    resetGeometrySlot(slot);
    slot.quadBatch.vertices.release();
    slot.quadBatch.indices.release();
  }
}

}  // namespace render

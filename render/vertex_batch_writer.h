#pragma once
// Writes lit vertices and 16-bit indices straight into locked buffers of a
// mesh or of one surface kind of a room-geometry slot. Every append checks
// the locked space and stores nine values; past the end it refuses without
// writing, so a builder's geometry is cut short and nothing else breaks.
// Room geometry batches are written to the writer's own staging memory and
// copied into their buffers at the commit (see lockGeometryBatch).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "render/vertex_formats.h"

namespace render {

class VertexBatchWriter {
 public:
  uint32_t pendingVertices = 0;
  uint32_t vertexBase = 0;
  uint32_t vertexCapacity = 0;
  int32_t slotIndex = -1;  // the slot, or the mesh id of a mesh writer
  LitVertex* vertexWrite = nullptr;
  uint32_t pendingIndices = 0;
  uint32_t indexBase = 0;
  uint32_t indexCapacity = 0;
  int32_t writerTag = -1;
  uint8_t indicesOpen = 0;
  uint16_t* indexWrite = nullptr;

  // ---- appends, in the order of the dispatch table; "spare" arguments are ignored ----
  bool appendVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v, float,
                    float) {
    return put(x, y, z, nx, ny, nz, colour, u, v);
  }
  bool appendVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v, float) {
    return put(x, y, z, nx, ny, nz, colour, u, v);
  }
  bool appendVertex(const float* p, const float* n, uint32_t colour, const float* uv, float) {
    return put(p[0], p[1], p[2], n[0], n[1], n[2], colour, uv[0], uv[1]);
  }
  bool appendVertex(const float* p, const float* n, uint32_t colour, float u, float v, float, float) {
    return put(p[0], p[1], p[2], n[0], n[1], n[2], colour, u, v);
  }
  bool appendVertex(const float* p, const float* n, uint32_t colour, const float* uv) {
    return put(p[0], p[1], p[2], n[0], n[1], n[2], colour, uv[0], uv[1]);
  }
  bool appendVertex(const float* p, const float* n, uint32_t colour, float u, float v) {
    return put(p[0], p[1], p[2], n[0], n[1], n[2], colour, u, v);
  }
  bool appendVertex(float x, float y, float z, const float* n, uint32_t colour, const float* uv) {
    return put(x, y, z, n[0], n[1], n[2], colour, uv[0], uv[1]);
  }
  bool appendVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, const float* uv) {
    return put(x, y, z, nx, ny, nz, colour, uv[0], uv[1]);
  }
  bool appendVertex(float x, float y, float z, const float* n, uint32_t colour, float u, float v) {
    return put(x, y, z, n[0], n[1], n[2], colour, u, v);
  }
  bool appendVertexAlt(float x, float y, float z, const float* n, uint32_t colour, float u, float v) {
    return put(x, y, z, n[0], n[1], n[2], colour, u, v);
  }
  bool appendVertex(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    return put(x, y, z, nx, ny, nz, colour, u, v);
  }
  bool appendIndex(uint16_t index) {
    if (!indexWrite || indexBase + pendingIndices >= indexCapacity) return false;
    indexWrite[pendingIndices++] = index;
    return true;
  }
  uint32_t vertexBaseOf() const { return vertexBase; }
  uint32_t indexBaseOf() const { return indexBase; }
  uint32_t pendingVertexCount() const { return pendingVertices; }
  uint32_t pendingIndexCount() const { return pendingIndices; }
  void slotOf(int32_t* out) const { *out = slotIndex; }
  void tagOf(int32_t* out) const { *out = writerTag; }
  bool appendVertexPointersAlt(const float* p, const float* n, uint32_t colour, const float* uv) {
    return appendVertex(p, n, colour, uv);
  }

  // Staging room for at least that many vertices and indices, kept from one
  // take to the next; left uninitialised, so only what is written is touched.
  LitVertex* stageVertices(uint32_t count) {
    if (stagedVertexCapacity < count || !stagedVertices) {
      stagedVertices = std::make_unique_for_overwrite<LitVertex[]>(std::max(count, 1u));
      stagedVertexCapacity = count;
    }
    return stagedVertices.get();
  }
  uint16_t* stageIndices(uint32_t count) {
    if (stagedIndexCapacity < count || !stagedIndices) {
      stagedIndices = std::make_unique_for_overwrite<uint16_t[]>(std::max(count, 1u));
      stagedIndexCapacity = count;
    }
    return stagedIndices.get();
  }

  // The state of a writer just taken from the pool: counters zeroed, nothing locked.
  void resetForTake() {
    pendingVertices = vertexBase = vertexCapacity = 0;
    pendingIndices = indexBase = indexCapacity = 0;
    slotIndex = -1;
    writerTag = -1;
    indicesOpen = 0;
    vertexWrite = nullptr;
    indexWrite = nullptr;
  }

 private:
  std::unique_ptr<LitVertex[]> stagedVertices;
  uint32_t stagedVertexCapacity = 0;
  std::unique_ptr<uint16_t[]> stagedIndices;
  uint32_t stagedIndexCapacity = 0;

  bool put(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    // A lock that failed leaves no pointer: the kind counts as full.
    if (!vertexWrite || vertexBase + pendingVertices >= vertexCapacity) return false;
    LitVertex& out = vertexWrite[pendingVertices++];
    out.x = x;
    out.y = y;
    out.z = z;
    out.nx = nx;
    out.ny = ny;
    out.nz = nz;
    out.colour = colour;
    out.u = u;
    out.v = v;
    return true;
  }
};

}  // namespace render

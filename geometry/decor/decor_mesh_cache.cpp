/*
 * Keeps one linear table of renderer meshes and hands the same mesh id to every request with a
 * matching key. An acquire scans the table and either counts a match up or creates a mesh and
 * appends its record; a release looks the record up by id and, at zero references, frees the mesh
 * and closes the gap. The two therefore have to be paired by each holder of an id.
 */
#include "geometry/decor/decor_mesh_cache.h"

#include "core/call_trace.h"
#include "core/scalar_math.h"
#include "render/renderer_base.h"

namespace geometry {

namespace {

constexpr uint32_t kLitVertexLayout = 1;

// Sizes match within a tolerance, so a nearly equal column takes the mesh built for the first one;
// the other parts of the key must be identical.
bool keyMatches(const DecorMeshRecord& r, uint32_t vertexCapacity, uint32_t indexCapacity, float a, float b, float c,
                int32_t style, render::TextureHandle texture) {
  return r.vertexCapacity == vertexCapacity && r.indexCapacity == indexCapacity &&
         core::floatsNearlyEqual(r.sizeA, a) && core::floatsNearlyEqual(r.sizeB, b) &&
         core::floatsNearlyEqual(r.sizeC, c) && r.style == style && r.texture == texture;
}

// Capacity grows by a fixed step: with a step of 16, the 17th record moves the table from 16 to 32
// slots. The move leaves any earlier reference into the records dangling. An empty table needs no
// special case, since nothing is copied and deleting null does nothing.
void appendRecord(DecorMeshCache& cache, const DecorMeshRecord& record) {
  if (cache.count == cache.capacity) {
    const uint32_t capacity = cache.capacity + cache.growthStep;
    auto* grown = new DecorMeshRecord[capacity];
    for (uint32_t i = 0; i < cache.count; ++i) grown[i] = cache.records[i];
    delete[] cache.records;
    cache.records = grown;
    cache.capacity = capacity;
  }
  cache.records[cache.count++] = record;
}

}  // namespace

DecorMeshCache& gDecorMeshCache() {
  static DecorMeshCache cache;
  return cache;
}

bool acquireDecorMesh(int32_t* meshId, uint32_t vertexCapacity, uint32_t indexCapacity, float sizeA, float sizeB,
                      float sizeC, int32_t style, render::TextureHandle texture) {
  DecorMeshCache& cache = gDecorMeshCache();
  for (uint32_t i = 0; i < cache.count; ++i) {
    DecorMeshRecord& r = cache.records[i];
    if (!keyMatches(r, vertexCapacity, indexCapacity, sizeA, sizeB, sizeC, style, texture)) continue;
    ++r.references;
    *meshId = r.meshId;
    return true;
  }
  int32_t id = -1;
  if (render::gRenderer)
    render::gRenderer->createMesh(&id, kLitVertexLayout, vertexCapacity, indexCapacity, false, false, 1);
  *meshId = id;
  // A record for no mesh would answer every later release of -1.
  if (id < 0) return false;
  DecorMeshRecord record;
  record.references = 1;
  record.meshId = id;
  record.vertexCapacity = vertexCapacity;
  record.indexCapacity = indexCapacity;
  record.sizeA = sizeA;
  record.sizeB = sizeB;
  record.sizeC = sizeC;
  record.style = style;
  record.texture = texture;
  appendRecord(cache, record);
  return false;
}

void releaseDecorMesh(int32_t* meshId) {
  DecorMeshCache& cache = gDecorMeshCache();
  for (uint32_t i = 0; i < cache.count; ++i) {
    DecorMeshRecord& r = cache.records[i];
    if (r.meshId != *meshId) continue;
    if (--r.references == 0) {
      int32_t id = r.meshId;
      if (render::gRenderer) render::gRenderer->releaseMesh(&id);
      // After this shift r names the record behind the removed one, so it must not be read again.
      for (uint32_t k = i + 1; k < cache.count; ++k) cache.records[k - 1] = cache.records[k];
      --cache.count;
    }
    *meshId = -1;
    return;
  }
}

// The growth step survives, so the next acquire allocates afresh. A release that arrives after the
// clear finds no record and leaves its id as it was.
void clearDecorMeshCache() {
  core::recordCall("clearDecorMeshCache");
  DecorMeshCache& cache = gDecorMeshCache();
  delete[] cache.records;
  cache.records = nullptr;
  cache.count = 0;
  cache.capacity = 0;
}

void onDecorGameStart() { core::recordCall("onDecorGameStart"); }

}  // namespace geometry

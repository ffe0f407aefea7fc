#pragma once
// The shared meshes of the room decorations (pillars, crossbeams, rugs): one
// global, reference-counted table keyed by everything a mesh's content
// depends on, so that a room's many equal columns are built once.
#include <cstdint>

#include "render/renderer_types.h"

namespace geometry {

struct DecorMeshRecord {
  uint32_t references = 0;
  int32_t meshId = -1;
  // The key. The two capacities tell the builders apart.
  uint32_t vertexCapacity = 0;
  uint32_t indexCapacity = 0;
  float sizeA = 0.0f, sizeB = 0.0f, sizeC = 0.0f;
  int32_t style = 0;
  render::TextureHandle texture = -1;
};

struct DecorMeshCache {
  uint32_t count = 0;
  DecorMeshRecord* records = nullptr;  // in the order they were added
  uint32_t capacity = 0;
  uint32_t growthStep = 16;

  DecorMeshCache() = default;
  DecorMeshCache(const DecorMeshCache&) = delete;
  DecorMeshCache& operator=(const DecorMeshCache&) = delete;
  ~DecorMeshCache() { delete[] records; }
};

DecorMeshCache& gDecorMeshCache();

// True: an equal mesh exists, its id is written and it has one more
// reference; the caller must not write into it. False: a new empty mesh (one
// reference) whose id is written for the caller to fill, or -1 when the
// renderer made none.
bool acquireDecorMesh(int32_t* meshId, uint32_t vertexCapacity, uint32_t indexCapacity, float sizeA, float sizeB,
                      float sizeC, int32_t style, render::TextureHandle texture);
// One reference back; the last frees the renderer mesh and removes the record
// (the records behind keep their order). The id becomes -1 when a record
// held it; an id no record holds changes nothing.
void releaseDecorMesh(int32_t* meshId);
// Game reset: the table is emptied. The renderer's meshes go with the
// renderer's own clearing at the next start.
void clearDecorMeshCache();
// Game start hook of the decoration visuals: nothing to do.
void onDecorGameStart();

}  // namespace geometry

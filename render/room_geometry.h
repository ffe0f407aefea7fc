#pragma once
// Records of the renderer's meshes and of its room-geometry cache: 15 slots,
// each holding one vertex and index buffer pair per surface kind and one for
// a batch of decoration quads.
#include <cstdint>

#include "render/dynamic_buffers.h"

namespace render {

struct GeometryBuffers {
  int32_t stamp = -1;         // the shared dynamic mesh keeps the frame of its last use
  uint32_t id = 0xFFFFFFFFu;  // the mesh id; -1 in the surface records of slots
  DynamicVertexBuffer vertices;
  DynamicIndexBuffer indices;
  uint8_t staging = 0;  // a room-geometry writer holds the record open
};

constexpr int32_t kGeometrySlotCount = 15;
constexpr uint32_t kSurfaceKindCount = 12;

struct RoomGeometrySlot {
  uint32_t owner = 0xFFFFFFFFu;                 // room id; -1 when free
  uint32_t lastUse = 0;                         // millisecond timer at the last acquisition, batch or draw
  GeometryBuffers surfaces[kSurfaceKindCount];  // in storage order, see surfaceRecordIndex
  GeometryBuffers quadBatch;
};

// Where a surface kind's record sits in a slot: kinds 0, 4 to 11, then 1, 2, 3.
constexpr uint32_t surfaceRecordIndex(uint32_t kind) { return kind == 0 ? 0 : kind >= 4 ? kind - 3 : kind + 8; }

// Vertex and index capacities of a surface kind's buffers.
struct SurfaceCapacity {
  uint32_t vertices;
  uint32_t indices;
};
SurfaceCapacity surfaceKindCapacity(uint32_t kind);

// The room that owns an evicted slot is told to release its render data
// (without keeping it); world code installs this, as render/ cannot reach
// the current dungeon instance itself. Null removes it.
using RoomRenderDataReleaser = void (*)(uint32_t roomId);
void installRoomRenderDataReleaser(RoomRenderDataReleaser releaser);
RoomRenderDataReleaser roomRenderDataReleaser();

}  // namespace render

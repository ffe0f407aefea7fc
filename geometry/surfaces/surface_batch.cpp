/*
 * Opens a writer on one surface kind of a room's geometry slot and, at commit, stores where the
 * appended vertices and indices landed in a draw range. A null writer stands for both "never
 * opened" and "already closed", which lets the destructor commit again without effect. TrimBatches
 * keeps one batch per trim in use and lends their writers to the room while it lives.
 */
#include "geometry/surfaces/surface_batch.h"

#include "render/renderer_base.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

SurfaceBatch::SurfaceBatch(world::Room& room, uint32_t surfaceKind, world::DrawRange& range, bool indexed)
    : room_(room), kind_(surfaceKind), range_(range), indexed_(indexed) {
  if (!world::acquireRoomRenderCache(room) || !render::gRenderer) return;
  writer_ = render::gRenderer->lockGeometryBatch(surfaceKind, room.renderCacheId, static_cast<uint32_t>(room.id()));
}

bool SurfaceBatch::commit() {
  if (!writer_) return false;
  render::VertexBatchWriter* writer = writer_;
  // Cleared before the renderer is called, so a refused commit is not tried again by the
  // destructor.
  writer_ = nullptr;
  if (writer->pendingVertexCount() > 0) {
    range_.firstVertex = static_cast<int32_t>(writer->vertexBaseOf());
    range_.vertexCount = static_cast<int32_t>(writer->pendingVertexCount());
  }
  if (indexed_ && writer->pendingIndexCount() > 0) {
    range_.firstIndex = static_cast<int32_t>(writer->indexBaseOf());
    range_.triangleCount = static_cast<int32_t>(writer->pendingIndexCount() / 3);
  }
  return render::gRenderer && render::gRenderer->commitGeometryBatch(kind_, writer, static_cast<uint32_t>(room_.id()));
}

TrimBatches::TrimBatches(world::Room& room) : room_(room) {
  for (uint32_t i = 0; i < world::kTrimBatchSlots; ++i) {
    world::RoomTrim& trim = room.plan.trims[i];
    room.trimBatches[i] = nullptr;
    // Written as a negation so that a NaN size also counts as not in use.
    if (!(trim.sizes[0] > kTrimInUse)) continue;
    batches_[i] = std::make_unique<SurfaceBatch>(room, kSurfaceFirstTrim + i, trim.meshRange, true);
    room.trimBatches[i] = batches_[i]->writerOrNull();
    if (!batches_[i]->isOpen()) allOpen_ = false;
  }
}

TrimBatches::~TrimBatches() {
  for (uint32_t i = 0; i < world::kTrimBatchSlots; ++i) {
    // The room lets go of the pointer before the batch closes the writer behind it.
    room_.trimBatches[i] = nullptr;
    batches_[i].reset();  // commits
  }
}

}  // namespace geometry

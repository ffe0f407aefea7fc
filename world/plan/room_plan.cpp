#include "world/plan/room_plan.h"

#include <cstring>

#include "render/renderer_base.h"

namespace world {

namespace {

// The growth rule of the record arrays: when full, the capacity rises by the
// step, the new storage holds initial records and the old ones are moved
// over as plain bytes; then the record is copied in.
template <class T>
void appendRecord(core::GrowArray<T>& list, const T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  const T copy = record;  // the record may live in the storage about to be replaced
  if (list.count >= list.capacity) {
    const uint32_t capacity = list.capacity + (list.growBy ? list.growBy : 1);
    T* storage = new T[capacity];
    if (list.count) std::memcpy(static_cast<void*>(storage), list.items, sizeof(T) * list.count);
    delete[] list.items;
    list.items = storage;
    list.capacity = capacity;
  }
  list.items[list.count++] = copy;
}

}  // namespace

void initWallOpening(WallOpening& opening) { opening = WallOpening{}; }

void resetWallOpeningFromPlan(WallOpening& opening, const RoomPlan& plan) {
  initWallOpening(opening);
  opening.openingStyle = static_cast<int32_t>(plan.openingStyle);
  opening.openingTopKind = static_cast<int32_t>(plan.wallStyle);
  opening.archWidth = plan.archWidth;
  opening.archHeight = plan.archHeight;
  opening.archDepth = plan.archDepth;
  opening.sill = plan.archBaseHeight;
}

void copyWallOpening(WallOpening& to, const WallOpening& from) { to = from; }

void copyWallOpeningChecked(WallOpening& to, const WallOpening& from) {
  if (&to != &from) to = from;
}

void initWallSegment(WallSegment& segment) { segment = WallSegment{}; }

void copyWallSegment(WallSegment& to, const WallSegment& from) {
  if (&to != &from) to = from;
}

void appendWallOpening(WallOpeningList& list, const WallOpening& opening) { appendRecord(list, opening); }
void appendWallSegment(WallSegmentList& list, const WallSegment& segment) { appendRecord(list, segment); }
void appendSlotRecord(SlotRecordList& list, const SlotRecord& record) { appendRecord(list, record); }

void releaseRoomTrimTexture(RoomTrim& trim) { render::releaseTexture(&trim.texture); }

bool drawRoomTrim(const RoomTrim& trim, render::RendererBase* renderer, uint32_t surfaceKind, int32_t slot,
                  const float* sideMatrix, const float* unitColour) {
  if (trim.meshRange.firstVertex == -1) return true;
  if (!renderer) return false;
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const DrawRange& r = trim.meshRange;
  return renderer->drawGeometryBatch(surfaceKind, slot, r.firstVertex, r.vertexCount, r.firstIndex, r.triangleCount,
                                     trim.texture, sideMatrix, kWhite, unitColour);
}

}  // namespace world

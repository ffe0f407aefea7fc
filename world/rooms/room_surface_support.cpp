/*
 * Gets a room its geometry slot on demand and scales its surface noise by the wall panels.
 */
#include "world/rooms/room_surface_support.h"

#include "render/renderer_base.h"

namespace world {

bool acquireRoomRenderCache(Room& room) {
  if (room.renderCacheId != -1) return true;
  if (!render::gRenderer) return false;
  int32_t slot = -1;
  render::gRenderer->acquireRoomGeometrySlot(&slot, static_cast<uint32_t>(room.id()));
  // When no slot was handed out this stays -1, so a later call asks again.
  room.renderCacheId = slot;
  return slot != -1;
}

// A coarseness of 0.5 with panels 4 wide gives 0.5.
float surfaceNoiseAmplitude(const Room& room, float coarseness) {
  if (room.wallSegments.count == 0) return 0.0f;
  return coarseness * room.wallSegments.items[0].panelWidth * 0.25f;
}

}  // namespace world

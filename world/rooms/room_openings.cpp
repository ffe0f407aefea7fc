/*
 * Searches a room's exit openings from the front. The result points into the room's own list, so
 * it must not outlive that entry.
 */
#include "world/rooms/room_openings.h"

#include "world/rooms/room.h"

namespace world {

const WallOpening* findRoomOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t storey) {
  for (uint32_t i = 0; i < room.exitOpenings.count; ++i) {
    const WallOpening& o = room.exitOpenings.items[i];
    if (o.wallIndex == wallIndex && o.slotIndex == slotIndex && o.storey == storey) return &o;
  }
  return nullptr;
}

}  // namespace world

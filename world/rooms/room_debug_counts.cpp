/*
 * Copies the build counters kept in a room's stats into eleven separate outputs for the debug
 * overlay. The caller must supply a valid pointer for each one, since none is tested before it is
 * written.
 */
#include "world/rooms/room_debug_counts.h"

#include "world/rooms/room.h"

namespace world {

void roomDebugCounts(const Room& room, uint32_t* wallTop, uint32_t* wallBase, uint32_t* doorVertical,
                     uint32_t* doorHorizontal, uint32_t* doorThreshold, uint32_t* vault, uint32_t* arch,
                     uint32_t* floorTrim, uint32_t* floorSurfaces, uint32_t* wallSurfaces, uint32_t* ceilingSurfaces) {
  static_assert(kRoomTrimCount == 8, "the overlay shows eight trim counts");
  const RoomBuildStats& s = room.stats;
  // The order here must match that of trimPieces: index 5, for example, goes to vault.
  uint32_t* trims[8] = {wallTop, wallBase, doorVertical, doorHorizontal, doorThreshold, vault, arch, floorTrim};
  for (int i = 0; i < 8; ++i) *trims[i] = s.trimPieces[i];
  *floorSurfaces = s.floorSurfaces;
  *wallSurfaces = s.wallSurfaces;
  *ceilingSurfaces = s.ceilingSurfaces;
}

}  // namespace world

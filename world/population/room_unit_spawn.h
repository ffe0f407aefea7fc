#pragma once
// Turning a wish for a unit at a point of a room into a creation request.
// Points are measured from the room box's minimum corner; the operations add
// that corner before they test the box or hand the position on.
#include <cstdint>

#include "core/math_types.h"

namespace world {

struct Room;

// Asks for a unit of the type in this room (creation reason 0). The mode and
// the flag travel as given. The placement id names the room record the unit
// belongs to, such as its column, or -1. The result is the request's.
int32_t spawnRoomUnit(const Room& room, int32_t unitTypeId, const core::Vector3& roomPoint,
                      const core::Vector3& rotation, const core::Vector3& scale, uint8_t mode, uint8_t flag,
                      int32_t placementId);

// Asks for a unit standing outside every room (creation reason 6, no dungeon,
// no room, scale 1, flag 1). A point within 0.1 of the room box asks for
// nothing and answers true.
bool spawnOutsideRoom(const Room& room, int32_t unitTypeId, const core::Vector3& roomPoint,
                      const core::Vector3& rotation);

}  // namespace world

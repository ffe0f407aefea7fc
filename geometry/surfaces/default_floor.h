#pragma once
// The floor of a style no other floor builder takes: one flat sheet over
// the box at its bottom, facing up, its texture stretched to whole repeats
// both ways. Its roughness follows the room's ceiling coarseness, as the
// fan floor's does.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// False without a floor texture (nothing opened), without a batch, or when
// the writer refuses the sheet. One dirt-cell draw on Terrain.
bool buildDefaultFloor(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry

#pragma once
// A floor for a room of any outline: one sheet per wall, from the wall's
// two ends to the centre of the box (taken as half its maximum corner: the
// room's box starts at the origin), in the wall texture, its texture
// converging on the centre. Nothing in the game chooses it.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// False without a wall texture (nothing opened), without a batch, or when
// the writer refuses a sheet. One dirt-cell draw on Terrain per wall.
bool buildFanFloor(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry

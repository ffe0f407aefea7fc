#pragma once
// The ceiling of every style no other builder takes (the bevel-topped
// vault words and an empty style among them): one flat sheet over the
// whole box at the spring height, facing down, its texture stretched to
// whole repeats both ways.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// False without a ceiling texture (nothing opened), without a batch, or
// when the writer refuses the sheet. One dirt-cell draw on Terrain.
bool buildBevelCeiling(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry

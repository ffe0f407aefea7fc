#pragma once
// The ceiling style "fractional": the box's top cut into half-metre cells,
// each showing the whole ceiling texture in a tone of its own, so the
// ceiling reads as a mosaic. Whole cells only: a remainder under half a
// metre at the maximum sides stays open.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// False only without a ceiling texture (nothing opened) or a batch. Cells
// the writer refuses are dropped. One tone a cell on Terrain, row by row
// along z, unless the texture has no random tones.
bool buildFractionalCeiling(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry

#pragma once
// The mouldings an opening lays from the room's trims before and after its
// own faces: the threshold across its foot and the jambs up its sides.
#include "core/math_types.h"
#include "world/room.h"

namespace geometry {

// The threshold: the room's archthreshold profile swept across the foot of
// the opening, wider than the opening by its threshold size and 1.25 x the
// trim's width on each side, into that trim's writer. True with nothing
// built for a flat top, a threshold size below 1.1920929e-7, or a room
// trim without writer or profile; false when the trim has no texture or the
// writer refuses a vertex.
bool prepareOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement);

// The jambs: the room's archvertical profile lofted up both sides of the
// opening from its sill to where its top begins, into that trim's writer.
// True with nothing built when neither of the opening's archvertical sizes
// 0 and 1 is above 0.0001, or the room trim has no writer or profile; false
// when a loft is refused.
bool buildOpeningJamb(world::Room& room, world::WallOpening& opening, const core::Matrix& placement);

}  // namespace geometry

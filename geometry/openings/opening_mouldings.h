#pragma once
// The mouldings an opening lays from the room's trims before and after its
// own faces: the threshold across its foot and the jambs up its sides.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "geometry/openings/opening_frame.h"
#include "world/rooms/room.h"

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

// The profile entry a side moulding's row entry i takes: the right side
// runs the profile backwards, so both read outwards from the opening.
inline uint32_t sideProfileIndex(bool left, uint32_t i, uint32_t last) { return left ? i : last - i; }

// The points and normals of a side moulding's two rows (last + 1 entries
// each): the profile stood up beside the opening, out from xl on the left
// or xr on the right, the foot row at y0 and the top row at y1.
void sideMouldingRows(const TrimProfile& profile, bool left, float xl, float xr, float y0, float y1, PointRow& a,
                      PointRow& b);

}  // namespace geometry

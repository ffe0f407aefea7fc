#pragma once
// The colours of the two point rows along a wall face of an opening.
#include "geometry/mesh/point_row.h"
#include "world/rooms/room.h"

namespace geometry {

// Gives the ends (entries 0 and last) of both rows the room's strip colour,
// lit under an open sky by how much of the sky each end sees, and spreads
// each row's colours linearly from its first entry to its last. Under a
// ceiling the ends' alpha is 1; without one (ceiling style flag 1) the
// light factor is the solid angle (in units of pi) of the room's outline,
// each wall's start raised by its cap height plus 3, seen from the end; it
// becomes the end's alpha and scales its red, green and blue. Row A's `last`
// counts both rows, and both need their points and colours. Call it after
// the rows' points have been placed.
void prepareOpeningStrips(const world::Room& room, PointRow& rowA, PointRow& rowB);

}  // namespace geometry

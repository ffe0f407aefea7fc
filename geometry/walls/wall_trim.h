#pragma once
// The walltop or wallbase moulding of one wall slot: the trim's cross-section
// lofted along the slot from the story's base, into the trim's own batch.
#include "core/math_types.h"
#include "world/rooms/room.h"

namespace geometry {

// placement: the panel's frame (rows the wall direction, up, the outward
// normal and the slot's base point); span: the slot along the wall. The
// texture repeats a whole number of times across the slot. False when the
// trim has no texture, no open batch, or the loft is refused.
bool buildWallTrim(world::Room& room, const world::WallOpening& panel, const world::RoomTrim& trim,
                   const core::Matrix& placement, const core::Vector3& span, float wallU);

}  // namespace geometry

#pragma once
// The round-arched opening: a doorway, passage or blind niche whose sides
// rise to the spring and close in a half circle.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face around the opening out to a surround of the arch's radius
// plus the head moulding's width, the reveal through the wall to archDepth
// (its floor starting behind the moulding's depth), a back wall closing a
// blind opening, then the jambs and the head moulding swept over the arch.
// False without a wall texture (nothing built) or when a loft is refused.
bool buildBarrelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

#pragma once
// The tunnel opening: a round hole bored into the wall, a round window or
// a passage's mouth, with a moulded ring around it.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face around the circle, leaving the ring band free; the disc
// closing a blind hole; the bore as two half cylinders; then the ring, its
// upper half from the room's archhorizontal profile and its lower half from
// the archvertical one, each into its own writer. No threshold pre-pass and
// no jambs. False without a wall texture (nothing built) or when a loft or
// sweep is refused.
bool buildTunnelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

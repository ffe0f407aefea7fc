#pragma once
// The bevelled opening: straight sides to the spring, then two bevels that
// close in to a flat head 0.6 x the clear width wide. Openings whose top
// names no other builder are built this way too.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face around the opening, the reveal through the wall to
// archDepth, a back wall closing a blind opening, then the jambs, two side
// mouldings of the full clear height and a straight head moulding across
// the top. False without a wall texture (nothing built) or when a loft is
// refused.
bool buildBevelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

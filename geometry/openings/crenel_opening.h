#pragma once
// The crenel: one slot of a crenellated wall top, a gap open at the top
// with a sill at 1 m and jambs 1.5 m deep, or a merlon model stretched over
// the slot.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face beside and below the gap, its sill and its two jambs; with
// a crenel model named, the model instead. False without a wall texture
// (nothing built) or when a loft is refused.
bool buildCrenelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// The crenel model stretched over the slot width plus 3 % of its own and
// to 2 m high. False, with one log line naming the model, when the model or
// its mesh cannot be read; false with nothing appended when the writer
// cannot hold the whole model.
bool buildCrenelPieces(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

#pragma once
// The flat opening: a plain rectangular panel of the wall, and the prop
// opening: a prop model stretched over the slot.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The panel over the slot's width and the opening's panel height, in the
// wall plane. In a room with a tunnel ceiling the panel bows out along the
// circle through the corners of the room's cross-section, and the room's
// spring angle is set from it. False without a wall texture or when the
// writer refuses a vertex.
bool buildFlatOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                      const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// The opening's prop model, stretched over the slot width (plus 3 % of its
// own) and the room's height, in the room's strip colour. A prop id that
// names no model, or a model whose mesh cannot be read or has no width or
// height, builds the flat opening instead. The whole model goes in or
// none of it: a writer without room for all of it refuses it (false).
bool buildPropOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                      const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

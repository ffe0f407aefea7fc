#pragma once
// The ogive opening: an equilateral pointed arch over straight sides, a
// doorway, window or blind niche.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face around the arch out to the arch trim's width, the
// threshold, a back panel when blind, the soffits and reveals, then the
// jambs and the arch trim revolved along both arcs into the room's
// archhorizontal writer. False without a wall texture (nothing built) or
// when a loft or sweep is refused.
bool buildOgiveOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

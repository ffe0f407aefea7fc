#pragma once
// The lintel opening: a flat-topped doorway, window or blind niche with a
// moulded beam across its head.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// The wall face around the opening, leaving a frame band of the jamb
// trim's width free; the threshold, back face (blind only), soffit (unless
// the opening is as high as the panel) and reveals; then the jambs and the
// beam into the room's archhorizontal writer. False without a wall texture
// (nothing built) or when a loft is refused.
bool buildLintelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

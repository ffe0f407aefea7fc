#pragma once
// The crenellation along the top of a wall slot of a room open to the sky.
// A stand-in for now: it builds nothing and succeeds, so that the wall build
// keeps its call and its order of work.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/room.h"

namespace geometry {

bool buildCrenelOpening(world::Room& room, world::WallOpening& panel, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

}  // namespace geometry

#pragma once
// The ogive opening is not built yet: it lays
// nothing and succeeds, and says so in the log the first time it is asked.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/room.h"

namespace geometry {

bool buildOgiveOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// Each kind says so again the next time it is asked (a new game's tests).
void resetLaterOpeningLog();

}  // namespace geometry

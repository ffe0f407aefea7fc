#pragma once
// The top of each wall: one horizontal quad across the wall's thickness per
// slot (none over a slot an opening fills from side to side and floor to
// top), and one closing the wall's end, indexed, with the cap texture
// running on along the whole wall.
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// Builds nothing without a cap texture. Stops at the first quad the writer
// refuses, keeping the quads before it whole.
void buildWallCaps(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer);

}  // namespace geometry

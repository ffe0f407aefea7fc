#pragma once
// Walls dressed with masonry: courses of stone pieces from the first wall
// construction laid along a wall from its start, each with a random texture
// offset and now and then a slight tilt, darker towards its back and along
// the wall's edges, kept out of the wall's openings and squashed against
// their sides.
#include <cstdint>
#include <vector>

#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// An opening of the wall that no stone may fill, in metres along the wall
// from its start and in heights above the floor.
struct WallHole {
  int32_t kind = 1;  // the panel's top kind
  float start = 0.0f, end = 0.0f;
  float bottom = 0.0f, top = 0.0f;
  float width = 0.0f, height = 0.0f, base = 0.0f;
};

// Stones closer than this to the wall's ends, its floor or its course top are darkened.
inline constexpr float kMasonryEdgeShade = 0.07f;

// The holes of the wall's story-0 panels recorded by the wall build: the
// lintel, bevel, barrel, ogive and tunnel openings.
void collectWallHoles(const world::Room& room, const world::WallSegment& segment, std::vector<WallHole>& holes);

// Lays the segment's masonry into the wall batch. False only when the room
// has no wall texture. A construction without pieces lays nothing (and says
// so in the log once).
bool buildMasonryPieces(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer);

// The once-only log line may be written again.
void resetMasonryReports();

}  // namespace geometry

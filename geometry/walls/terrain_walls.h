#pragma once
// The walls of a room: each wall's inner face as a grid of panels, one
// opening per slot and story (doorways where portals stand), the masonry
// over it, the caps along its top, the walltop and wallbase mouldings, and
// its back face one wall thickness behind, in three ranges of the room.
#include <cstdint>
#include <vector>

#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// Panel style bits of a room's wall style flags.
inline constexpr uint32_t kPanelAlcove = 0x8;
inline constexpr uint32_t kPanelNiche = 0x10;
inline constexpr uint32_t kPanelWindow = 0x20;  // also passes through the wall
inline constexpr uint32_t kPanelArrowSlits = 0x40 | 0x80;
inline constexpr uint32_t kWallMasonry = 0x10000000;

// The room's walls, as the surface entry calls them (the ceiling flags are
// not read). False, after one error box, for a room of fewer than two
// walls, and when the room gets no wall batch; a panel, masonry or back face
// that fails only ends its own loop.
bool buildTerrainWalls(world::Room& room, uint32_t ceilingStyle);

// One wall's panels, slot by slot and story by story, with its trims and
// (unless the room is open to the sky without crenellation) its crenels.
// False when a trim, a crenel or a panel failed.
bool buildWallPanels(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer,
                     bool backFace);
// The segment becomes the source's back face: reversed, its normals swapped,
// moved one wall thickness out.
void reverseWallSegment(world::WallSegment& segment, const world::WallSegment& source);
void initWallPanel(const world::Room& room, world::WallOpening& panel, const world::WallSegment& segment);
// The changes the panel's style bits make, in the order alcove, window,
// niche or window, arrow slits.
void adjustWallPanel(world::Room& room, world::WallOpening& panel, const world::WallSegment& segment);

// The panel the wall build recorded for the wall, slot and story; null when none.
const world::WallOpening* findSecondaryOpening(const world::Room& room, int32_t wallIndex, int32_t slotIndex,
                                               int32_t storey);

// The story heights of a wall: its story height each, the last one reaching
// the room's top when the room rises above its vault's springing and has a
// walltop trim. As many as the room has stories.
std::vector<float> wallStoryHeights(const world::Room& room, const world::WallSegment& segment);

}  // namespace geometry

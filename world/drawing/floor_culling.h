#pragma once
// The height-map floor drawn by the parts of it the camera can see: its
// cells are laid row by row, six vertices each, so a run of cells is a run
// of vertices, and the cells of blocks wholly outside the view volume are
// left out. The triangles left out would cover no pixel.
#include <cstdint>
#include <vector>

#include "render/renderer_base.h"

namespace world {

struct Room;

// A run of the floor's cells, in the order they were laid: [first, first + count).
struct CellRun {
  int64_t first = 0;
  int64_t count = 0;
};

// The runs of an nx by nz cell grid whose cells lie in visible blocks of
// `block` by `block` cells (visible[bz * blocksX + bx]), each row taking
// the span from its first to its last visible block, runs that meet joined.
std::vector<CellRun> visibleCellRuns(int64_t nx, int64_t nz, int64_t block, const std::vector<uint8_t>& visible);

// True when the box may show through clip, the row-vector matrix taking
// world points to clip space (Direct3D's: -w <= x, y <= w, 0 <= z <= w).
bool boxMayBeVisible(const float* clip, const float lo[3], const float hi[3]);

// Draws the room's floor range by its visible runs when it is a height-map
// floor laid as six vertices a cell, and answers true with *drawn false
// when a draw failed; false when it is not such a floor (the caller draws
// the range whole).
bool drawVisibleHeightmapFloor(render::RendererBase& renderer, const Room& room, render::TextureHandle texture,
                               const float* sideMatrix, bool* drawn);

}  // namespace world

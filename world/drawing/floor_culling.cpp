/*
 * Draws a height-field floor in blocks of cells so that blocks out of view can be left out.
 * drawVisibleHeightmapFloor bounds each block by its sampled heights, boxMayBeVisible tests that
 * box in clip space, and visibleCellRuns turns the flags into runs of cells, each of which becomes
 * one vertex range. A false return means the floor was not handled here and drawn is untouched;
 * true means it was, with drawn telling whether the draw calls succeeded.
 */
#include "world/drawing/floor_culling.h"

#include <algorithm>

#include "platform/d3dx/d3dx_math.h"
#include "world/images/image_map.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr int64_t kBlockCells = 8;
constexpr uint32_t kHeightmapFloorStyle = 16;
constexpr uint32_t kEarlierFloorStyles = 2 | 4 | 8;  // tiled, default, stairs
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Clip space widened a little across: the half-pixel offset moves vertices
// after the transform, and a near miss costs only a few triangles.
constexpr float kMargin = 1.02f;

// The floor builder's height scale.
float heightScale(float coarseness) { return coarseness >= 1.1920929e-7f ? coarseness : 1.0f; }

}  // namespace

// Each row of blocks becomes one span from its first to its last visible block, hidden ones
// between included, and spans that touch end to end join. With nx = 20 and block = 8, blocks 0 and
// 2 visible give cells 0 to 19 of each row, so eight rows join into one run of 160. Block 1 alone
// gives separate runs of 8 cells starting at 8, 28, 48 and so on.
std::vector<CellRun> visibleCellRuns(int64_t nx, int64_t nz, int64_t block, const std::vector<uint8_t>& visible) {
  std::vector<CellRun> runs;
  if (nx <= 0 || nz <= 0 || block <= 0) return runs;
  const int64_t blocksX = (nx + block - 1) / block, blocksZ = (nz + block - 1) / block;
  if (visible.size() < static_cast<size_t>(blocksX * blocksZ)) return runs;
  for (int64_t bz = 0; bz < blocksZ; ++bz) {
    int64_t lo = -1, hi = -1;
    for (int64_t bx = 0; bx < blocksX; ++bx) {
      if (!visible[bz * blocksX + bx]) continue;
      if (lo < 0) lo = bx;
      hi = bx;
    }
    if (lo < 0) continue;
    const int64_t i0 = lo * block, i1 = std::min(nx, (hi + 1) * block);
    for (int64_t j = bz * block; j < std::min(nz, (bz + 1) * block); ++j) {
      const int64_t first = j * nx + i0;
      if (!runs.empty() && runs.back().first + runs.back().count == first) {
        runs.back().count += i1 - i0;
      } else {
        runs.push_back({first, i1 - i0});
      }
    }
  }
  return runs;
}

// A box is rejected only when its corners share an outside plane, so one lying diagonally off a
// corner of the view may still count as visible.
bool boxMayBeVisible(const float* clip, const float lo[3], const float hi[3]) {
  // Outside when all eight corners lie beyond one plane of the view volume.
  uint32_t outsideAll = 0x3F;
  for (int c = 0; c < 8; ++c) {
    const float p[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
    float q[4];
    for (int k = 0; k < 4; ++k) q[k] = p[0] * clip[k] + p[1] * clip[4 + k] + p[2] * clip[8 + k] + clip[12 + k];
    const float w = q[3] * kMargin;
    uint32_t outside = 0;
    if (q[0] < -w) outside |= 1;
    if (q[0] > w) outside |= 2;
    if (q[1] < -w) outside |= 4;
    if (q[1] > w) outside |= 8;
    if (q[2] < 0.0f) outside |= 16;
    if (q[2] > q[3]) outside |= 32;
    outsideAll &= outside;
    // Once the corners so far share no plane, later ones cannot bring one back.
    if (!outsideAll) return true;
  }
  return outsideAll == 0;
}

bool drawVisibleHeightmapFloor(render::RendererBase& renderer, const Room& room, render::TextureHandle texture,
                               const float* sideMatrix, bool* drawn) {
  const RoomPlan& plan = room.plan;
  const DrawRange& r = room.drawRanges[kFloorRange];
  // The run arithmetic below relies on six unindexed vertices per cell, row after row along x, so
  // the range's count must equal nx * nz * 6: 16 by 16 cells need 1536.
  const int64_t nx = int64_t{plan.floorTilesX} * plan.floorTess, nz = int64_t{plan.floorTilesZ} * plan.floorTess;
  const ImageMap& map = plan.floorHeightMap;
  // The height-map floor is built only when no style bit before it is set.
  if ((plan.floorStyle & kEarlierFloorStyles) != 0 || (plan.floorStyle & kHeightmapFloorStyle) == 0 ||
      r.firstIndex >= 0 || nx <= 0 || nz <= 0 || nx > 0xFFFF || nz > 0xFFFF || r.vertexCount != nx * nz * 6 ||
      map.width <= 0 || map.height <= 0) {
    return false;
  }
  namespace dx = platform::d3dx;
  dx::Matrix worldView, clip;
  dx::matrixMultiply(&worldView, dx::asMatrix(sideMatrix ? sideMatrix : kIdentity), &renderer.viewMatrix);
  dx::matrixMultiply(&clip, &worldView, &renderer.projectionMatrix);

  // Each block's box: its cells' edges across, its corners' heights up,
  // sampled as the builder samples them.
  const BoundingBox& box = plan.box;
  const float cx = (box.max.x - box.min.x) / static_cast<float>(nx);
  const float cz = (box.max.z - box.min.z) / static_cast<float>(nz);
  // Whole pixels per cell, the remainder dropped: 130 pixels over 64 cells give 2.
  const int64_t sx = map.width / nx, sz = map.height / nz;
  const float scale = heightScale(plan.floorCoarseness);
  const int64_t blocksX = (nx + kBlockCells - 1) / kBlockCells, blocksZ = (nz + kBlockCells - 1) / kBlockCells;
  std::vector<uint8_t> visible(static_cast<size_t>(blocksX * blocksZ), 0);
  bool all = true;
  for (int64_t bz = 0; bz < blocksZ; ++bz) {
    for (int64_t bx = 0; bx < blocksX; ++bx) {
      const int64_t i0 = bx * kBlockCells, i1 = std::min(nx, i0 + kBlockCells);
      const int64_t j0 = bz * kBlockCells, j1 = std::min(nz, j0 + kBlockCells);
      float yLo = 0.0f, yHi = 0.0f;
      bool first = true;
      // Both bounds are inclusive: a full block of 8 cells has 9 corners a side, and neighbouring
      // blocks both sample their shared edge.
      for (int64_t j = j0; j <= j1; ++j) {
        for (int64_t i = i0; i <= i1; ++i) {
          const auto px = static_cast<uint32_t>(i * sx) & 0xFFFFu;
          const auto py = static_cast<uint32_t>(int64_t{map.height} - j * sz) & 0xFFFFu;
          const float y = imageMapHeight(map, px, py, scale) - plan.floorHeightMin;
          yLo = first ? y : std::min(yLo, y);
          yHi = first ? y : std::max(yHi, y);
          first = false;
        }
      }
      const float lo[3] = {box.min.x + static_cast<float>(i0) * cx, yLo, box.min.z + static_cast<float>(j0) * cz};
      const float hi[3] = {box.min.x + static_cast<float>(i1) * cx, yHi, box.min.z + static_cast<float>(j1) * cz};
      const float lo2[3] = {std::min(lo[0], hi[0]), lo[1], std::min(lo[2], hi[2])};
      const float hi2[3] = {std::max(lo[0], hi[0]), hi[1], std::max(lo[2], hi[2])};
      const bool seen = boxMayBeVisible(clip.data(), lo2, hi2);
      visible[static_cast<size_t>(bz * blocksX + bx)] = seen ? 1 : 0;
      all = all && seen;
    }
  }
  *drawn = true;
  // With every block in view one call covers the whole range and no runs are built.
  if (all) {
    *drawn = renderer.drawGeometryBatch(0, room.renderCacheId, r.firstVertex, r.vertexCount, -1, -1, texture,
                                        sideMatrix ? sideMatrix : kIdentity, plan.roomColor, kWhite);
    return true;
  }
  // Six vertices per cell turn a run into a range: first = 20 and count = 8 start 120 past the
  // floor's first vertex and draw 48. With nothing visible there are no runs and drawn stays true.
  // A failed call ends the loop, leaving earlier runs drawn.
  for (const CellRun& run : visibleCellRuns(nx, nz, kBlockCells, visible)) {
    const auto firstVertex = static_cast<int32_t>(r.firstVertex + run.first * 6);
    const auto count = static_cast<int32_t>(run.count * 6);
    if (!renderer.drawGeometryBatch(0, room.renderCacheId, firstVertex, count, -1, -1, texture,
                                    sideMatrix ? sideMatrix : kIdentity, plan.roomColor, kWhite)) {
      *drawn = false;
      return true;
    }
  }
  return true;
}

}  // namespace world

/*
 * Turns a brightness image into a grid of quads, laid as a floor or hung as a ceiling. Both
 * builders count their cells, stop early when there are none, open a batch, work out the metre and
 * pixel steps once in cellGrid, then walk the cells row by row from min z. There cellAt gives the
 * edges and pixels, and a local lambda makes the corners. Neighbouring cells read the same pixel
 * at a shared corner, so their heights agree. The batch is committed once, after the last cell.
 */
#include "geometry/surfaces/heightmap_surfaces.h"

#include <cmath>

#include "core/colour.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/images/image_map.h"

namespace geometry {

namespace {

constexpr float kScaleThreshold = 1.1920929e-7f;

// Zero, a negative value or anything else under the threshold means a scale of 1, not a flat
// surface.
float heightScale(float coarseness) { return coarseness >= kScaleThreshold ? coarseness : 1.0f; }

bool onRim(const world::BoundingBox& box, float x, float z) {
  return x < box.min.x + kHeightmapRim || x > box.max.x - kHeightmapRim || z < box.min.z + kHeightmapRim ||
         z > box.max.z - kHeightmapRim;
}

// Image coordinates as 16-bit values, as the image is addressed.
uint32_t pixel(int64_t value) { return static_cast<uint32_t>(value) & 0xFFFFu; }

struct Corner {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// The cell counts as the image is addressed: 16 bits each.
uint32_t cellCount(int64_t n) { return static_cast<uint32_t>(n) & 0xFFFFu; }

// No cells either way: nothing to lay, and no pixel step to divide out.
bool hasCells(int64_t nx, int64_t nz) { return nx > 0 && nz > 0 && cellCount(nx) != 0 && cellCount(nz) != 0; }

// nx by nz cells over the box, each cx by cz metres and sx by sz pixels of
// the map.
struct CellGrid {
  const world::BoundingBox& box;
  int64_t mapHeight;
  float cx, cz;
  int64_t sx, sz;
};

// Call this only once hasCells has passed: the divisors are the 16-bit counts, and 65536 cells
// would mask to zero. The pixel step is a whole number, so a map 256 wide over 10 cells steps 25
// pixels and stops short of the last few columns; with more cells than pixels the step is 0 and
// the corners all read one column.
CellGrid cellGrid(const world::BoundingBox& box, const world::ImageMap& map, int64_t nx, int64_t nz) {
  return CellGrid{box,
                  int64_t{map.height},
                  (box.max.x - box.min.x) / static_cast<float>(nx),
                  (box.max.z - box.min.z) / static_cast<float>(nz),
                  map.width / cellCount(nx),
                  map.height / cellCount(nz)};
}

// Cell (i, j): its edges, and the pixel columns and rows of its corners;
// the image rows count down as z grows.
struct Cell {
  // The builders unpack a cell by position, so the order of these members must match their
  // bindings.
  float x0, x1, z0, z1;
  int64_t p0, p1, r0, r1;
};

Cell cellAt(const CellGrid& g, int64_t i, int64_t j) {
  Cell c;
  c.z0 = g.box.min.z + static_cast<float>(j) * g.cz, c.z1 = c.z0 + g.cz;
  // With 256 rows and 25 to a cell, j = 2 runs from pixel row 206 down to 181.
  c.r0 = g.mapHeight - j * g.sz, c.r1 = c.r0 - g.sz;
  c.x0 = g.box.min.x + static_cast<float>(i) * g.cx, c.x1 = c.x0 + g.cx;
  c.p0 = i * g.sx, c.p1 = c.p0 + g.sx;
  return c;
}

}  // namespace

bool buildHeightmapFloor(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  const int64_t nx = int64_t{plan.floorTilesX} * plan.floorTess;
  const int64_t nz = int64_t{plan.floorTilesZ} * plan.floorTess;
  // Tested before the texture, so a floor without cells succeeds even with no texture set.
  if (!hasCells(nx, nz)) return true;
  render::TextureRecord* texture = surfaceTexture(plan.floorTexture);
  if (!texture) return false;

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kFloorRange], false);
  if (!batch.isOpen()) return false;
  const world::BoundingBox& box = plan.box;
  const world::ImageMap& map = plan.floorHeightMap;
  const CellGrid grid = cellGrid(box, map, nx, nz);
  const float uStep = grid.cx / render::textureUMeters(texture);
  const float vStep = grid.cz / render::textureVMeters(texture);
  const float scale = heightScale(plan.floorCoarseness);
  const float base = plan.floorHeightMin;
  const uint32_t white = core::packColour(1.0f, 1.0f, 1.0f, 1.0f);
  const uint32_t rim = core::packColour(kHeightmapRimShade, kHeightmapRimShade, kHeightmapRimShade, 1.0f);
  const float normal[3] = {0.0f, 1.0f, 0.0f};
  render::VertexBatchWriter& writer = batch.writer();

  float u0 = 0.0f, u1 = uStep;
  float vNear = 1.0f, vFar = 1.0f - vStep;
  for (int64_t j = 0; j < nz; ++j) {
    for (int64_t i = 0; i < nx; ++i) {
      const auto [x0, x1, z0, z1, p0, p1, r0, r1] = cellAt(grid, i, j);
      auto corner = [&](float x, float z, int64_t px, int64_t py, float u, float v) {
        const float y = world::imageMapHeight(map, pixel(px), pixel(py), scale) - base;
        return Corner{x, y, z, onRim(box, x, z) ? rim : white, u, v};
      };
      const Corner a = corner(x0, z1, p0, r1, u0, vFar);
      const Corner b = corner(x1, z1, p1, r1, u1, vFar);
      const Corner c = corner(x0, z0, p0, r0, u0, vNear);
      const Corner d = corner(x1, z0, p1, r0, u1, vNear);
      bool any = false;
      // Both triangles are wound to face up; the ceiling lists its corners in the opposite turn to
      // face down.
      for (const Corner* k : {&a, &b, &c, &c, &b, &d}) {
        any |= writer.appendVertex(k->x, k->y, k->z, normal, k->colour, k->u, k->v);
      }
      if (!any) return false;
      u0 += uStep, u1 += uStep;
      // With a step of 0.3 the cells run 0 to 0.3, 0.3 to 0.6 and 0.6 to 0.9; the next would end
      // at 1.2 and so starts again at 0. A step over 1 restarts at each cell.
      if (u1 > 1.0f) u0 = 0.0f, u1 = uStep;
    }
    u0 = 0.0f, u1 = uStep;
    vNear -= vStep, vFar -= vStep;
    if (vFar < 0.0f) vFar = 1.0f - vStep, vNear = 1.0f;
  }
  batch.commit();
  return true;
}

bool buildHeightmapCeiling(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  // The image is read before the size is looked at, so a failed read is an error even for a box
  // too small for cells.
  if (!world::loadImageMap(room.ceilingHeightImage, world::kEnvironmentImage, plan.ceilingHeightFieldName)) {
    return false;
  }
  const world::BoundingBox& box = plan.box;
  // A box 7.6 metres wide gets 7 cells of about 1.09 metres.
  const int64_t nx = static_cast<int64_t>(std::floor(box.max.x - box.min.x));
  const int64_t nz = static_cast<int64_t>(std::floor(box.max.z - box.min.z));
  // A box under a metre either way has no cells (and no pixel step).
  if (!hasCells(nx, nz)) return true;

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], false);
  if (!batch.isOpen()) return false;
  const world::ImageMap& map = room.ceilingHeightImage;
  const CellGrid grid = cellGrid(box, map, nx, nz);
  const float top = box.max.y;
  const float scale = heightScale(plan.ceilingCoarseness);
  const uint32_t white = core::packColour(1.0f, 1.0f, 1.0f, 1.0f);
  const float normal[3] = {0.0f, -1.0f, 0.0f};
  render::VertexBatchWriter& writer = batch.writer();

  for (int64_t j = 0; j < nz; ++j) {
    for (int64_t i = 0; i < nx; ++i) {
      const auto [x0, x1, z0, z1, p0, p1, r0, r1] = cellAt(grid, i, j);
      auto corner = [&](float x, float z, int64_t px, int64_t py, float u, float v) {
        // The rim meets the walls at the box top.
        const float y = onRim(box, x, z) ? top : top + world::imageMapHeight(map, pixel(px), pixel(py), scale);
        return Corner{x, y, z, white, u, v};
      };
      const Corner a = corner(x0, z1, p0, r1, 0.0f, 0.0f);
      const Corner b = corner(x1, z1, p1, r1, 1.0f, 0.0f);
      const Corner c = corner(x1, z0, p1, r0, 1.0f, 1.0f);
      const Corner e = corner(x0, z0, p0, r0, 0.0f, 1.0f);
      for (const Corner* k : {&a, &e, &b, &b, &e, &c}) {
        writer.appendVertex(k->x, k->y, k->z, normal, k->colour, k->u, k->v);
      }
    }
  }
  batch.commit();
  return true;
}

}  // namespace geometry

/*
 * Lays a floor as a grid of panels, with an optional sunken strip, and puts a side wall wherever
 * two neighbouring panels differ in height. channelRect picks the strip and computeFloorHeights
 * writes it into a height grid, which then tells the later passes what is floor and what is
 * channel. buildTiledFloor makes three passes, each with a batch of its own: floor panels, channel
 * panels, then walls found by walking the grid along x and along z. Wang codes are chosen once for
 * the whole floor before any panel is laid, so that edges also agree from panel to panel.
 */
#include "geometry/surfaces/tiled_floor.h"

#include <algorithm>
#include <cmath>

#include "core/random_channels.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/tiled_surface.h"
#include "render/texture_atlas.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr uint32_t kEndToEnd = 1;
constexpr int32_t kTopFlat = 2;
constexpr int32_t kTopBarrel = 16;

// Each call takes a number from the Terrain channel, so adding, dropping or reordering calls
// changes everything drawn from it afterwards.
int32_t edgeDraw(int32_t lo, int32_t modulo) {
  return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, 23) % modulo;
}
// An edge colour of 0, 2 or 3: the x edges use no 1.
int32_t xEdgeDraw() {
  const int32_t e = edgeDraw(0, 4);
  return e == 1 ? 2 : e;
}

// Byte k of a code counts from the lowest: byte 0 the edge towards the
// previous cell in x, 1 the next in z, 2 the next in x, 3 the previous in z.
uint32_t byteOf(uint32_t code, int k) { return (code >> (8 * k)) & 0xFF; }

}  // namespace

std::vector<uint32_t> chooseWangCodes(int32_t cellsX, int32_t cellsZ) {
  std::vector<uint32_t> codes(static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ));
  for (int32_t r = 0; r < cellsZ; ++r) {
    for (int32_t c = 0; c < cellsX; ++c) {
      // Draws come in the order next z, next x, previous z, previous x, the last two only on the
      // first row and column. A grid of 2 x 2 cells takes 4 + 3 + 3 + 2 = 12 draws.
      const uint32_t b1 = static_cast<uint32_t>(edgeDraw(0, 2));
      uint32_t b2 = static_cast<uint32_t>(xEdgeDraw());
      const uint32_t b3 =
          r == 0 ? static_cast<uint32_t>(edgeDraw(0, 2)) : byteOf(codes[static_cast<size_t>(r - 1) * cellsX + c], 1);
      // The shared edge is read from the stored code, after the tile choice may have changed it,
      // so this cell matches the tile really laid beside it.
      const uint32_t b0 =
          c == 0 ? static_cast<uint32_t>(xEdgeDraw()) : byteOf(codes[static_cast<size_t>(r) * cellsX + c - 1], 2);
      // The two x edges of a cell must differ when the tile is looked up: a 3 facing a 3 becomes
      // 0, a 0 facing a 0 becomes 1.
      if (b2 == b0) b2 = (b2 + 1) % 4;
      uint32_t code = b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
      render::chooseWangTile(code);
      codes[static_cast<size_t>(r) * cellsX + c] = code;
    }
  }
  return codes;
}

namespace {

// Rows hold the world directions of the local x, y and z axes, then the origin. In the four frames
// used below x cross y gives z, so walls are turned but never mirrored.
core::Matrix frame(const Vector3& xAxis, const Vector3& zAxis, const Vector3& origin) {
  return core::Matrix{{{xAxis.x, xAxis.y, xAxis.z, 0.0f},
                       {0.0f, 1.0f, 0.0f, 0.0f},
                       {zAxis.x, zAxis.y, zAxis.z, 0.0f},
                       {origin.x, origin.y, origin.z, 1.0f}}};
}

// The sizes of a side wall for a step of the given height: a channel
// shallower than the 0.1 m reveal gets none rather than an inside-out one.
void sizeStep(world::WallOpening& opening, float step, float panelDepth) {
  // A step of 0.5 m with panels 1 m deep gives a reveal of 0.4 m and an arch width of min(0.75,
  // 0.8) = 0.75 m. At 0.1 m or less both are 0, while the piece keeps the full step height.
  const float reveal = std::max(0.0f, step - kChannelThreshold);
  opening.archHeight = reveal;
  opening.archWidth = std::min(0.75f * panelDepth, 2.0f * reveal);
  opening.pieceHeight = step;
}

// Both walks share one opening, so the kind is set again at each step and nothing carries over
// from the other walk.
void setWalkKind(world::WallOpening& opening, bool barrel, uint32_t tessellation) {
  opening.openingTopKind = barrel ? kTopBarrel : kTopFlat;
  opening.openingStyle = barrel ? 8 : 2;
  opening.faceRows = barrel ? tessellation : 3;
}

}  // namespace

ChannelRect channelRect(const world::Room& room) {
  ChannelRect rect;
  const world::RoomPlan& plan = room.plan;
  // Also true for a negative or NaN depth. The default rect has last below first, so loops over it
  // do not run.
  if (!(plan.channelDepth > kEpsilon)) return rect;
  const int32_t nx = plan.floorTilesX, nz = plan.floorTilesZ;
  // With 8 x 5 panels and a width of 0.5, k is floor(2.5 + 0.5) = 3: rows 1 to 3, and columns 1 to
  // 6 unless the channel runs end to end. With k = 2 the rows are 1 and 2, the odd spare row
  // falling on the far side.
  const int32_t k = std::max(
      1, static_cast<int32_t>(std::floor(static_cast<float>(std::min(nx, nz)) * plan.channelWidthPercent + 0.5f)));
  const bool endToEnd = (plan.channelStyle & kEndToEnd) != 0;
  if (nz < nx) {
    rect.firstZ = (nz - k) / 2;
    rect.lastZ = rect.firstZ + k - 1;
    rect.firstX = endToEnd ? 0 : 1;
    rect.lastX = endToEnd ? nx - 1 : nx - 2;
  } else {
    rect.firstX = (nx - k) / 2;
    rect.lastX = rect.firstX + k - 1;
    rect.firstZ = endToEnd ? 0 : 1;
    rect.lastZ = endToEnd ? nz - 1 : nz - 2;
  }
  // A channel wider than the room covers it.
  rect.firstX = std::max(rect.firstX, 0);
  // For 4 rows and k = 6 the rect starts out as -1 to 4 and is cut to 0 to 3. The height grid is
  // indexed with these values unchecked, so they must stay inside the room.
  rect.firstZ = std::max(rect.firstZ, 0);
  rect.lastX = std::min(rect.lastX, nx - 1);
  rect.lastZ = std::min(rect.lastZ, nz - 1);
  return rect;
}

void computeFloorHeights(const world::Room& room, FloorHeightGrid& grid) {
  const int32_t nx = std::max(room.plan.floorTilesX, 0), nz = std::max(room.plan.floorTilesZ, 0);
  grid.columns = nx + 1;
  grid.rows = nz + 1;
  // The extra row and column keep this height because the rect ends at nx - 1 and nz - 1. The wall
  // walks rely on that to close a channel that reaches the far side.
  grid.heights.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), room.plan.box.min.y);
  const ChannelRect rect = channelRect(room);
  for (int32_t z = rect.firstZ; z <= rect.lastZ; ++z) {
    for (int32_t x = rect.firstX; x <= rect.lastX; ++x) grid.at(x, z) -= room.plan.channelDepth;
  }
}

bool buildTiledFloor(world::Room& room, uint32_t) {
  render::TextureRecord* texture = tiledSurfaceTexture(room, kTiledFloor);
  if (!texture) return false;
  world::RoomPlan& plan = room.plan;
  room.floorNormal = Vector3{0.0f, 1.0f, 0.0f};
  const int32_t nx = plan.floorTilesX, nz = plan.floorTilesZ;
  // A room without panels succeeds with nothing laid, and the divisions below never see a zero.
  if (nx <= 0 || nz <= 0) return true;
  const world::BoundingBox& box = plan.box;
  const float spanX = box.max.x - box.min.x, spanZ = box.max.z - box.min.z;
  const float pw = spanX / static_cast<float>(nx);
  const float pd = spanZ / static_cast<float>(nz);
  render::ensureTextureLoaded(texture);  // the flags below are read straight from the record
  const bool wang = texture->wangTileAtlas != 0;
  const bool tiles = wang || render::textureUPack(texture) > 1 || render::textureVPack(texture) > 1;
  int32_t n = plan.floorTess;
  if (tiles) {
    // Texture repeats across a panel; a repeat of no length would overflow the count.
    const float repeats = std::floor(pw / render::textureUMeters(texture) + 0.5f);
    // A 2 m panel with a 0.5 m texture gets floor(4.5) = 4 cells a side. NaN fails both
    // comparisons and gives 1, as does a count of 4096 or more. A panel under half a repeat wide
    // gives 0, and then no Wang codes are made.
    n = repeats >= 0.0f && repeats < 4096.0f ? static_cast<int32_t>(repeats) : 1;
  }

  std::vector<uint32_t> wangCodes;
  // One grid for the whole floor, n * nx cells to a row; each panel is given that row length along
  // with its own position.
  if (wang && n > 0) wangCodes = chooseWangCodes(n * nx, n * nz);
  const uint32_t* codes = wangCodes.empty() ? nullptr : wangCodes.data();

  FloorHeightGrid grid;
  computeFloorHeights(room, grid);
  const float floorY = box.min.y;
  // Decides which pass lays a panel. A channel only 0.05 m deep stays above this line, so its
  // panels go into the main floor although side walls are still built around it.
  const float channelY = floorY - kChannelThreshold;

  // Marks the edges that lie against something higher: the room's border or a raised neighbour.
  // The border test comes first and keeps x - 1 and z - 1 from going below 0.
  auto shadeOf = [&](int32_t x, int32_t z) {
    const float h = grid.at(x, z);
    uint32_t flags = 0;
    if (x == 0 || grid.at(x - 1, z) > h) flags |= kShadeX0;
    if (x == nx - 1 || grid.at(x + 1, z) > h) flags |= kShadeX1;
    if (z == 0 || grid.at(x, z - 1) > h) flags |= kShadeZ0;
    if (z == nz - 1 || grid.at(x, z + 1) > h) flags |= kShadeZ1;
    return flags;
  };
  auto layPanel = [&](int32_t x, int32_t z, render::VertexBatchWriter& writer, int32_t code) {
    const float h = grid.at(x, z);
    const float x0 = box.min.x + static_cast<float>(x) * pw;
    // The last panel ends on the box itself, since adding up panel widths could miss it by a
    // rounding error. Elsewhere x1 uses the same expression as the next panel's x0, so the two
    // meet exactly.
    const float x1 = x + 1 == nx ? box.max.x : box.min.x + static_cast<float>(x + 1) * pw;
    const float z0 = box.min.z + static_cast<float>(z) * pd;
    const float z1 = z + 1 == nz ? box.max.z : box.min.z + static_cast<float>(z + 1) * pd;
    return buildTiledSurface(room, Vector3{x0, h, z0}, Vector3{x0, h, z1}, Vector3{x1, h, z0}, Vector3{x1, h, z1},
                             codes, n, x, z, n * nx, shadeOf(x, z), writer, code);
  };

  {
    // The braces close this batch before the next one opens. Leaving early with false still
    // commits the panels already laid.
    SurfaceBatch floor(room, kSurfaceMain, room.drawRanges[world::kFloorRange], false);
    if (!floor.isOpen()) return false;
    for (int32_t z = 0; z < nz; ++z) {
      for (int32_t x = 0; x < nx; ++x) {
        if (grid.at(x, z) >= channelY && !layPanel(x, z, floor.writer(), kTiledFloor)) return false;
      }
    }
  }

  const float depth = plan.channelDepth;
  if (std::fabs(depth) >= kEpsilon) {
    SurfaceBatch channelFloor(room, kSurfaceChannelFloor, room.drawRanges[world::kChannelFloorRange], false);
    if (!channelFloor.isOpen()) return false;
    for (int32_t z = 0; z < nz; ++z) {
      for (int32_t x = 0; x < nx; ++x) {
        // Cells that do not fit are dropped.
        if (grid.at(x, z) <= channelY) layPanel(x, z, channelFloor.writer(), kTiledChannelFloor);
      }
    }
  }
  // The pointer held by layPanel is no longer valid from here on, so no panel may be laid after
  // this.
  wangCodes.clear();

  if (!(std::fabs(depth) > kEpsilon)) return true;
  SurfaceBatch walls(room, kSurfaceChannelWall, room.drawRanges[world::kChannelWallRange], true);
  if (!walls.isOpen()) return false;
  world::WallOpening opening;
  opening.sill = plan.archBaseHeight;
  const uint32_t tessellation = static_cast<uint32_t>(std::max(plan.floorTess, 0));
  opening.faceRows = opening.faceColumns = tessellation;
  opening.pieceLength = pd;
  opening.openBack = 1;

  // Walk A: across every x boundary of each panel row, the far wall included.
  const bool barrelA = spanX > spanZ;
  for (int32_t z = 0; z < nz; ++z) {
    const float z0 = box.min.z + static_cast<float>(z) * pd;
    // Starts at floor height, as if plain floor lay before the first panel, so a channel that
    // begins at x = 0 gets its end wall there.
    float hPrev = floorY;
    for (int32_t x = 0; x <= nx; ++x) {
      const float h = grid.at(x, z);
      // Exact comparison works because the grid holds just two values, the floor height and that
      // height less the depth. With columns 1 to 3 sunk, walls come at x = 1 (down) and x = 4
      // (up).
      if (h != hPrev) {
        const float step = std::fabs(h - hPrev);
        setWalkKind(opening, barrelA, tessellation);
        opening.archDepth = pw;
        sizeStep(opening, step, pd);
        const float xb = box.min.x + static_cast<float>(x) * pw;
        core::Matrix placement;
        // Either way the origin sits at the lower of the two heights and the local z axis points
        // towards the higher panel, so the wall faces into the channel.
        if (h > hPrev) {
          placement = frame(Vector3{0, 0, -1}, Vector3{1, 0, 0}, Vector3{xb, hPrev, z0 + pd});
          opening.closedEdges = (z == 0 ? 1u : 0u) | (z == nz - 1 ? 2u : 0u) | 4u;
        } else {
          placement = frame(Vector3{0, 0, 1}, Vector3{-1, 0, 0}, Vector3{xb, h, z0});
          opening.closedEdges = (x == 0 ? 1u : 0u) | (x == nx - 1 ? 2u : 0u) | 4u;
        }
        // On failure the batch's destructor still commits the walls written so far.
        if (!buildOpening(room, opening, placement, Vector3{pw, step, 0.0f}, z0, walls.writer())) return false;
      }
      hPrev = h;
    }
  }

  // Walk B: across every z boundary of each panel column.
  const bool barrelB = spanX < spanZ;
  for (int32_t x = 0; x < nx; ++x) {
    const float x0 = box.min.x + static_cast<float>(x) * pw;
    float hPrev = floorY;
    for (int32_t z = 0; z <= nz; ++z) {
      const float h = grid.at(x, z);
      if (h != hPrev) {
        const float step = std::fabs(h - hPrev);
        setWalkKind(opening, barrelB, tessellation);
        opening.archDepth = pd;
        sizeStep(opening, step, pd);
        const float zb = box.min.z + static_cast<float>(z) * pd;
        core::Matrix placement;
        if (h > hPrev) {
          placement = frame(Vector3{1, 0, 0}, Vector3{0, 0, 1}, Vector3{x0, hPrev, zb});
          opening.closedEdges = (x == 0 ? 1u : 0u) | (x == nx - 1 ? 2u : 0u) | 4u;
        } else {
          placement = frame(Vector3{-1, 0, 0}, Vector3{0, 0, -1}, Vector3{x0 + pw, h, zb});
          // This frame runs along -x, so bits 1 and 2 trade columns compared with the rising case.
          opening.closedEdges = (x == 0 ? 2u : 0u) | (x == nx - 1 ? 1u : 0u) | 4u;
        }
        if (!buildOpening(room, opening, placement, Vector3{0.0f, step, pd}, x0, walls.writer())) return false;
      }
      hPrev = h;
    }
  }
  // Committed by hand because the destructor would drop the renderer's answer.
  return walls.commit();
}

}  // namespace geometry

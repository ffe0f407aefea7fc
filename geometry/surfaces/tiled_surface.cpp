/*
 * Lays horizontal panels as unindexed triangles. buildFlatCeiling divides the top of the room's
 * box into panels and hands each to buildTiledSurface, which cuts it into n x n cells, picks
 * texture coordinates, colour and normal by the kind of texture, and appends six vertices a cell
 * to the caller's writer. The random values of a panel come from one channel, so the number and
 * order of the draws are part of the result: adding, dropping or moving one changes what later
 * draws on that channel return. The caller opens the batch around the writer and commits it.
 */
#include "geometry/surfaces/tiled_surface.h"

#include <cmath>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/mesh/noise.h"
#include "geometry/surfaces/surface_batch.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

using core::Color4;
using core::Vector3;
using render::TexCoord;

constexpr float kShade = 0.3f;
// An amplitude of this size or less, of either sign, counts as no noise and skips the
// displacement.
constexpr float kNoiseThreshold = 1.1920929e-7f;
constexpr float kToneStrength = 0.1f;
constexpr float kNormalJitter = 0.05f;

// Alpha is scaled with the colour, so a corner of alpha 1 darkened once by kShade ends with alpha
// 0.3.
Color4 scaled(const Color4& c, float s) { return Color4{c.r * s, c.g * s, c.b * s, c.a * s}; }

// Grid line k of a panel cut into n: computed once for both cells beside it,
// and the last one exactly the panel's edge, so that position-keyed noise
// moves shared corners alike and neighbouring panels stay joined.
float gridLine(float start, float end, float step, int32_t k, int32_t n) {
  return k == n ? end : start + static_cast<float>(k) * step;
}

}  // namespace

render::TextureRecord* tiledSurfaceTexture(const world::Room& room, int32_t surfaceCode) {
  render::TextureHandle handle = render::kNoTexture;
  switch (surfaceCode) {
    case kTiledCeiling: handle = room.plan.ceilingTexture; break;
    case kTiledFloor: handle = room.plan.floorTexture; break;
    case kTiledChannelFloor: handle = room.plan.channelFloorTexture; break;
    // An unknown code ends like a room without the texture: buildTiledSurface gets null, lays
    // nothing and reports success.
    default: return nullptr;
  }
  if (handle == render::kNoTexture) return nullptr;
  return render::gTextureManager().textureAt(handle);
}

bool buildTiledSurface(world::Room& room, const core::Vector3& corner0, const core::Vector3& corner1,
                       const core::Vector3& corner2, const core::Vector3&, const uint32_t* wangCodes, int32_t n,
                       int32_t i, int32_t j, int32_t stride, uint32_t shadeFlags, render::VertexBatchWriter& writer,
                       int32_t surfaceCode) {
  render::TextureRecord* texture = tiledSurfaceTexture(room, surfaceCode);
  // This return comes before the first random draw, so a surface without a texture takes nothing
  // from the channel.
  if (!texture) return true;
  const float sign = surfaceCode == kTiledCeiling ? -1.0f : 1.0f;
  const float coarseness = surfaceCode == kTiledCeiling ? room.plan.ceilingCoarseness : room.plan.floorCoarseness;
  const float amplitude = world::surfaceNoiseAmplitude(room, coarseness);
  const bool noisy = std::fabs(amplitude) > kNoiseThreshold;
  core::RandomChannels& random = core::gRandomChannels();
  const uint32_t channel = core::kRandomTerrain;

  // The dirt layer's cell: the vertices keep no second pair, but the draw is
  // part of the room's random sequence.
  TexCoord dirt[4];
  // One dirt cell serves the whole panel: its four corners repeat on each grid cell below.
  render::randomDirtCell(texture, dirt[0], dirt[1], dirt[2], dirt[3], channel);

  const float x0 = corner0.x, x1 = corner2.x;
  const float z0 = corner0.z, z1 = corner1.z;
  const float y = corner0.y;
  // With n at 0 or less the loops do not run, so these quotients go unused; the dirt draw has
  // still been made and the answer is true.
  const float dx = (x1 - x0) / static_cast<float>(n);
  const float dz = (z1 - z0) / static_cast<float>(n);
  render::ensureTextureLoaded(texture);  // the flags below are read straight from the record
  // The kind of texture is tested in this order for each cell: a Wang atlas wins even when it also
  // packs several cells, then a texture packed more than once along u or v, and what remains is a
  // plain repeating texture.
  const bool wang = texture->wangTileAtlas != 0;
  const bool atlas = render::textureUPack(texture) > 1 || render::textureVPack(texture) > 1;
  const float uMeters = render::textureUMeters(texture);
  const float vMeters = render::textureVMeters(texture);
  const float* tint = room.plan.stripColor;
  // White stays in force for Wang cells and for atlas textures with noRandomTone, which therefore
  // do not take the room's tint.
  Color4 running{1.0f, 1.0f, 1.0f, 1.0f};

  for (int32_t b = 0; b < n; ++b) {
    const float zb = gridLine(z0, z1, dz, b, n);
    const float zNext = gridLine(z0, z1, dz, b + 1, n);
    for (int32_t a = 0; a < n; ++a) {
      const float xa = gridLine(x0, x1, dx, a, n);
      const float xNext = gridLine(x0, x1, dx, a + 1, n);
      // Corners P1 (xa, zNext), P2 (xNext, zNext), P3 (xa, zb), P4 (xNext, zb).
      TexCoord uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
      Vector3 normal{0.0f, sign, 0.0f};
      if (wang) {
        // Without codes a Wang texture keeps the default 0 to 1 coordinates, so the whole texture
        // lands on each cell.
        if (wangCodes) {
          // The products are widened to 64 bits before multiplying. With n 4, stride 12, panel (1,
          // 2) and cell (3, 1) the index is (4 * 2 + 1) * 12 + 4 * 1 + 3 = 115.
          const int64_t index = (int64_t{n} * j + b) * stride + int64_t{n} * i + a;
          render::wangTileUVs(wangCodes[index], uv[0], uv[1], uv[2], uv[3]);
        }
      } else if (atlas) {
        // The draws follow a fixed order: atlas cell, tone, x jitter, z jitter. With noRandomTone
        // the last three are not made at all.
        render::randomTextureCell(texture, uv[0], uv[1], uv[2], uv[3], channel);
        if (!texture->noRandomTone) {
          Color4 tone;
          render::randomToneColor(texture, channel, kToneStrength, tone);
          running = Color4{tone.r * tint[0], tone.g * tint[1], tone.b * tint[2], 1.0f};
          const float jx = random.randomFloat(channel, -kNormalJitter, kNormalJitter);
          const float jz = random.randomFloat(channel, -kNormalJitter, kNormalJitter);
          const float length = std::sqrt(jx * jx + 1.0f + jz * jz);
          // Dividing by the length keeps the normal a unit vector. With jx 0.05 and jz 0 the
          // length is about 1.00125, so y becomes about 0.9988 times sign, and the tilt stays
          // small whether the surface faces up or down.
          normal = Vector3{jx / length, sign / length, jz / length};
        }
      } else {
        // Coordinates come from the world position, so the texture runs on across cells and
        // panels. With uMeters 2, a cell from x 3 to 4 takes u 1.5 to 2.0 and its neighbour starts
        // at 2.0. v is negated, so it falls as z grows.
        const float uStart = xa / uMeters, uEnd = xNext / uMeters;
        const float vStart = -zb / vMeters, vEnd = -zNext / vMeters;
        uv[0] = {uStart, vEnd};
        uv[1] = {uEnd, vEnd};
        uv[2] = {uStart, vStart};
        uv[3] = {uEnd, vStart};
        running = Color4{tint[0], tint[1], tint[2], tint[3]};
      }

      Vector3 p[4] = {{xa, y, zNext}, {xNext, y, zNext}, {xa, y, zb}, {xNext, y, zb}};
      // Displacement comes after the texture coordinates are settled, so these still follow the
      // even grid rather than the moved corners.
      if (noisy) {
        for (Vector3& corner : p) {
          Vector3 ignored = normal;  // the cell keeps its undisplaced normal
          noiseDisplace(corner, ignored, 3.0f * amplitude);
        }
      }

      Color4 colour[4] = {running, running, running, running};
      // Factors multiply where two flagged edges meet: a corner cell touching both the X0 and Z0
      // edges has P3 shaded twice, to 0.3 * 0.3 = 0.09 of its colour.
      auto shade = [&](int k, int l) {
        colour[k] = scaled(colour[k], kShade);
        colour[l] = scaled(colour[l], kShade);
      };
      if ((shadeFlags & kShadeX0) && a == 0) shade(0, 2);
      if ((shadeFlags & kShadeX1) && a == n - 1) shade(1, 3);
      if ((shadeFlags & kShadeZ0) && b == 0) shade(2, 3);
      if ((shadeFlags & kShadeZ1) && b == n - 1) shade(0, 1);

      // Up-facing surfaces P1 P2 P3, P3 P2 P4; the ceiling P1 P3 P2, P2 P3 P4.
      static constexpr int kUp[6] = {0, 1, 2, 2, 1, 3};
      static constexpr int kDown[6] = {0, 2, 1, 1, 2, 3};
      const int* order = surfaceCode == kTiledCeiling ? kDown : kUp;
      bool any = false;
      for (int k = 0; k < 6; ++k) {
        const int c = order[k];
        const uint32_t packed = core::colourToArgb(colour[c]);
        // The |= does not short-circuit, so all six vertices are offered even after one has been
        // accepted or refused.
        any |= writer.appendVertex(&p[c].x, &normal.x, packed, uv[c].u, uv[c].v, dirt[c].u, dirt[c].v);
      }
      if (!any) return false;
    }
  }
  return true;
}

bool buildFlatCeiling(world::Room& room, uint32_t) {
  render::TextureRecord* texture = tiledSurfaceTexture(room, kTiledCeiling);
  // The texture is checked before the batch is opened, so a room without one acquires nothing and
  // its ceilingNormal is left alone.
  if (!texture) return true;
  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], false);
  if (!batch.isOpen()) return false;
  room.plan.ceilingNormal = Vector3{0.0f, -1.0f, 0.0f};
  const world::BoundingBox& box = room.plan.box;
  const int32_t nx = room.plan.floorTilesX, nz = room.plan.floorTilesZ;
  const float width = (box.max.x - box.min.x) / static_cast<float>(nx);
  const float depth = (box.max.z - box.min.z) / static_cast<float>(nz);
  const float y = box.max.y;
  for (int32_t j = 0; j < nz; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const float xa = box.min.x + static_cast<float>(i) * width;
      // The right edge uses the same expression as the next panel's left edge, so both get the
      // identical float and leave no crack; the last edge is the box's own maximum, free of
      // rounding.
      const float xb = i + 1 == nx ? box.max.x : box.min.x + static_cast<float>(i + 1) * width;
      const float za = box.min.z + static_cast<float>(j) * depth;
      const float zb = j + 1 == nz ? box.max.z : box.min.z + static_cast<float>(j + 1) * depth;
      // A cell that does not fit is dropped; the ceiling still succeeds.
      buildTiledSurface(room, Vector3{xa, y, za}, Vector3{xa, y, zb}, Vector3{xb, y, za}, Vector3{xb, y, zb}, nullptr,
                        room.plan.floorTilesPerPanel, i, j, nz, 0, batch.writer(), kTiledCeiling);
    }
  }
  batch.commit();
  return true;
}

}  // namespace geometry

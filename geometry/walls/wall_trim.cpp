/*
 * Sets the trim's cross-section at both ends of a slot, moves the two rows into place with the
 * panel's matrix and lofts a surface between them. The result goes into the room's batch for that
 * trim placement, which must be open beforehand.
 */
#include "geometry/walls/wall_trim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/random_channels.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

platform::d3dx::Matrix toD3dx(const core::Matrix& m) {
  platform::d3dx::Matrix out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

}  // namespace

bool buildWallTrim(world::Room& room, const world::WallOpening&, const world::RoomTrim& trim,
                   const core::Matrix& placement, const core::Vector3& span, float) {
  // A placement other than wallbase lands in the walltop batch.
  render::VertexBatchWriter* writer =
      room.trimBatches[trim.placement == world::kTrimWallBase ? world::kTrimWallBase - 1 : world::kTrimWallTop - 1];
  if (!writer || trim.texture == render::kNoTexture) return false;
  render::TextureRecord* texture = render::gTextureManager().textureAt(trim.texture);
  if (!texture) return false;
  const float width = std::sqrt(span.x * span.x + span.z * span.z);
  // Rounds to the nearest whole repeat: a slot of 3.2 with a texture 1.5 long gives 2.13, so 2.
  // Under half a repeat gives 0.
  const float repeats = std::floor(width / render::textureUMeters(texture) + 0.5f);

  // The dirt layer's cell: the vertices keep no second pair, but the draw is
  // part of the room's random sequence.
  render::TexCoord dirt[4];
  // Stands before the return for an empty profile, so that path uses up the same random draw.
  render::randomDirtCell(texture, dirt[0], dirt[1], dirt[2], dirt[3], core::kRandomTerrain);

  const uint32_t count = std::min(trim.pointCount, world::kTrimProfilePoints);
  if (count == 0) return true;  // a profile word the wall family has no shape for
  const float half = trim.sizes[0] / 2.0f;
  const core::Color4 tint{room.plan.stripColor[0], room.plan.stripColor[1], room.plan.stripColor[2],
                          room.plan.stripColor[3]};
  PointRowBuffer a, b;
  for (uint32_t i = 0; i < count; ++i) {
    // The profile's first coordinate is negated because local z is the outward normal: positive
    // values stand out into the room.
    const float y = half + trim.points[i][1], z = -trim.points[i][0];
    const float v = 1.0f - trim.lengths[i];
    a.points[i] = {0.0f, y, z};
    b.points[i] = {width, y, z};
    a.normals[i] = b.normals[i] = {0.0f, trim.normals[i][1], -trim.normals[i][0]};
    a.texCoords0[i] = {0.0f, v, 0.0f};
    b.texCoords0[i] = {repeats, v, 0.0f};
    a.texCoords1[i] = {dirt[0].u, dirt[0].v, 0.0f};
    b.texCoords1[i] = {dirt[1].u, dirt[1].v, 0.0f};
    a.colours[i] = b.colours[i] = tint;
  }
  const platform::d3dx::Matrix m = toD3dx(placement);
  // Takes the last index, not the count; the return on zero above keeps count - 1 from wrapping
  // around.
  transformPoints(a.points, count - 1, m);
  transformPoints(b.points, count - 1, m);
  transformNormals(a.normals, count - 1, m);
  const uint32_t steps = static_cast<uint32_t>(std::max(room.plan.panelWidthTess, 0));
  return loftProfiles(a.row(count - 1), b.row(count - 1), kLoftPointNormals, 0.0f, steps, *writer);
}

}  // namespace geometry

/*
 * Lays one horizontal rectangle over the room's box by lofting between two edge rows, a at the
 * minimum x and b at the maximum. The facing direction settles the order of points along the rows,
 * the texture coordinates and the normals together, so these must change as a set. The batch is
 * opened before the caller's normal is written, and committed only if the loft succeeds.
 */
#include "geometry/surfaces/flat_sheet.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

bool buildFlatSheet(world::Room& room, const FlatSheet& sheet, core::Vector3& normal) {
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(sheet.texture);
  if (!texture) return false;
  const world::BoundingBox& box = plan.box;
  const float uMeters = render::textureUMeters(texture);
  const float vMeters = render::textureVMeters(texture);
  // Rounded to the nearest whole repeat: 5 m over a 2 m texture gives floor(3.0) = 3 repeats of
  // 1.67 m. An extent under half a repeat gives 0, which leaves that coordinate constant.
  const float ru = std::floor((box.max.x - box.min.x) / uMeters + 0.5f);
  const float rv = std::floor((box.max.z - box.min.z) / vMeters + 0.5f);

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[sheet.drawRange], true);
  if (!batch.isOpen()) return false;
  const float ny = sheet.facesDown ? -1.0f : 1.0f;
  normal = core::Vector3{0.0f, ny, 0.0f};

  const float y = sheet.y;
  // n divides the edges along z and steps divides the span across x. Negative products are clamped
  // first, as the unsigned cast would make them huge.
  const uint32_t n = static_cast<uint32_t>(std::max<int64_t>(0, plan.floorTilesZ * sheet.tess));
  const uint32_t steps = static_cast<uint32_t>(std::max<int64_t>(0, plan.floorTilesX * sheet.tess));

  // Facing down, the edges run the other way along z.
  const float z0 = sheet.facesDown ? box.max.z : box.min.z;
  // Reversing the rows while a stays at the minimum x flips the winding, which is what turns the
  // sheet to face down.
  const float z1 = sheet.facesDown ? box.min.z : box.max.z;
  const float uA = sheet.facesDown ? ru : 0.0f;
  const float uB = sheet.facesDown ? 0.0f : ru;
  // v is swapped along with z, so it stays rv at the minimum z and 0 at the maximum for both
  // facings; only u is mirrored.
  const float v0 = sheet.facesDown ? 0.0f : rv;
  const float v1 = sheet.facesDown ? rv : 0.0f;

  const DirtCorners dirt = drawDirtCorners(texture);
  SheetRow a(n), b(n);
  subdivideSegment({box.min.x, y, z0}, {box.min.x, y, z1}, n, a.points.data());
  subdivideSegment({box.max.x, y, z0}, {box.max.x, y, z1}, n, b.points.data());
  texCoordRow(a.texCoords0.data(), n, uA, v0, uA, v1);
  texCoordRow(b.texCoords0.data(), n, uB, v0, uB, v1);
  texCoordRow(a.texCoords1.data(), n, dirt.c[2], dirt.c[0]);
  texCoordRow(b.texCoords1.data(), n, dirt.c[3], dirt.c[1]);
  const core::Color4 tint{plan.stripColor[0], plan.stripColor[1], plan.stripColor[2], plan.stripColor[3]};
  for (SheetRow* row : {&a, &b}) {
    row->tangent = core::Vector3{1.0f, 0.0f, 0.0f};
    std::fill(row->normals.begin(), row->normals.end(), core::Vector3{0.0f, ny, 0.0f});
    std::fill(row->colours.begin(), row->colours.end(), tint);
  }
  const uint32_t flags = kLoftShadeEdge0 | kLoftShadeEdge1 | kLoftShadeEdge2 | kLoftShadeEdge3;
  const float amplitude = world::surfaceNoiseAmplitude(room, sheet.coarseness);
  // Only the ceiling hands its rows' tangent to the loft.
  if (!loftProfiles(a.row(sheet.facesDown), b.row(sheet.facesDown), flags, amplitude, steps, batch.writer()))
    return false;
  return batch.commit();
}

}  // namespace geometry

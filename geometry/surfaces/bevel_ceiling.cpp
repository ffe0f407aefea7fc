#include "geometry/surfaces/bevel_ceiling.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/room_surface_support.h"

namespace geometry {

bool buildBevelCeiling(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(plan.ceilingTexture);
  if (!texture) return false;
  const world::BoundingBox& box = plan.box;
  const float uMeters = render::textureUMeters(texture);
  const float vMeters = render::textureVMeters(texture);
  const float ru = std::floor((box.max.x - box.min.x) / uMeters + 0.5f);
  const float rv = std::floor((box.max.z - box.min.z) / vMeters + 0.5f);

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], true);
  if (!batch.isOpen()) return false;
  plan.ceilingNormal = core::Vector3{0.0f, -1.0f, 0.0f};

  const float y = plan.ceilingSpanAngle + box.min.y;  // the spring height above the floor
  const int64_t tess = plan.panelWidthTess;
  const uint32_t n = static_cast<uint32_t>(std::max<int64_t>(0, plan.floorTilesZ * tess));
  const uint32_t steps = static_cast<uint32_t>(std::max<int64_t>(0, plan.floorTilesX * tess));

  const DirtCorners dirt = drawDirtCorners(texture);
  SheetRow a(n), b(n);
  subdivideSegment({box.min.x, y, box.max.z}, {box.min.x, y, box.min.z}, n, a.points.data());
  subdivideSegment({box.max.x, y, box.max.z}, {box.max.x, y, box.min.z}, n, b.points.data());
  texCoordRow(a.texCoords0.data(), n, ru, 0.0f, ru, rv);
  texCoordRow(b.texCoords0.data(), n, 0.0f, 0.0f, 0.0f, rv);
  texCoordRow(a.texCoords1.data(), n, dirt.c[2], dirt.c[0]);
  texCoordRow(b.texCoords1.data(), n, dirt.c[3], dirt.c[1]);
  const core::Color4 tint{plan.stripColor[0], plan.stripColor[1], plan.stripColor[2], plan.stripColor[3]};
  for (SheetRow* row : {&a, &b}) {
    row->tangent = core::Vector3{1.0f, 0.0f, 0.0f};
    std::fill(row->normals.begin(), row->normals.end(), core::Vector3{0.0f, -1.0f, 0.0f});
    std::fill(row->colours.begin(), row->colours.end(), tint);
  }
  const uint32_t flags = kLoftShadeEdge0 | kLoftShadeEdge1 | kLoftShadeEdge2 | kLoftShadeEdge3;
  const float amplitude = world::surfaceNoiseAmplitude(room, plan.ceilingCoarseness);
  if (!loftProfiles(a.row(true), b.row(true), flags, amplitude, steps, batch.writer())) return false;
  return batch.commit();
}

}  // namespace geometry

/*
 * Covers the floor with a fan of triangular sheets, one for each wall segment, all meeting at the
 * middle of the box. Row a runs to the centre from the wall's end and row b from its start, and
 * the loft fills the space between. The sheets gather in one batch, committed only once the last
 * wall has been accepted.
 */
#include "geometry/surfaces/fan_floor.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

bool buildFanFloor(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(plan.wallTexture);
  if (!texture) return false;
  const world::BoundingBox& box = plan.box;
  const float uMeters = render::textureUMeters(texture);
  const float vMeters = render::textureVMeters(texture);
  const core::Vector3 centre{box.max.x / 2.0f, 0.0f, box.max.z / 2.0f};
  // Measured once to the box's corner and used for every wall, so neighbouring sheets agree on v
  // along the edge they share.
  const float reach = std::sqrt(centre.x * centre.x + centre.z * centre.z);
  const float rv = std::floor(reach / vMeters + 0.5f);

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kFloorRange], true);
  if (!batch.isOpen()) return false;
  // Opaque: the tint's alpha is not the floor's.
  const core::Color4 tint{plan.stripColor[0], plan.stripColor[1], plan.stripColor[2], 1.0f};
  const float amplitude = world::surfaceNoiseAmplitude(room, plan.ceilingCoarseness);
  const world::WallSegmentList& walls = room.wallSegments;
  for (uint32_t s = 0; s < walls.count; ++s) {
    const world::WallSegment& wall = walls.items[s];
    // Clamped before the cast, since a negative count would turn into a huge unsigned one. The
    // edges to the centre get half the wall's steps, rounded down: 5 gives 2.
    const int64_t k = std::max<int64_t>(0, int64_t{plan.floorTess} * wall.panelCount);
    const uint32_t n = static_cast<uint32_t>(k / 2);
    SheetRow a(n), b(n);
    subdivideSegment(wall.end, centre, n, a.points.data());
    subdivideSegment(wall.start, centre, n, b.points.data());
    const float length = std::sqrt(wall.edge.x * wall.edge.x + wall.edge.y * wall.edge.y + wall.edge.z * wall.edge.z);
    const float ru = std::floor(length / uMeters + 0.5f);
    // Both rows end at ru / 2, so the tip has one texture position. A 5 m wall with a 2 m texture
    // gets floor(2.5 + 0.5) = 3 repeats: u is 0 and 3 at the wall and 1.5 at the centre.
    texCoordRow(a.texCoords0.data(), n, 0.0f, rv, ru / 2.0f, 0.0f);
    texCoordRow(b.texCoords0.data(), n, ru, rv, ru / 2.0f, 0.0f);
    const DirtCorners dirt = drawDirtCorners(texture);
    texCoordRow(a.texCoords1.data(), n, dirt.c[2], dirt.c[0]);
    texCoordRow(b.texCoords1.data(), n, dirt.c[3], dirt.c[1]);
    for (SheetRow* row : {&a, &b}) {
      row->tangent = wall.direction;
      std::fill(row->normals.begin(), row->normals.end(), core::Vector3{0.0f, 1.0f, 0.0f});
      std::fill(row->colours.begin(), row->colours.end(), tint);
    }
    if (!loftProfiles(a.row(true), b.row(true), kLoftShadeEdge2, amplitude, static_cast<uint32_t>(k), batch.writer())) {
      return false;
    }
  }
  return batch.commit();
}

}  // namespace geometry

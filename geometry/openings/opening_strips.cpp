/*
 * Colours the two rows of a wall face piece from their ends inwards. Each end gets the room's
 * strip colour, scaled under an open sky by the solid angle of the sky it sees, and the entries
 * between are interpolated. The sky outline is built once per call and shared by both rows.
 */
#include "geometry/openings/opening_strips.h"

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/solid_angle.h"

namespace geometry {

namespace {

// How far above a wall's cap the sky's outline is taken.
constexpr float kSkyRise = 3.0f;

struct SkyOutline {
  core::Vector3 points[kSolidAngleMaxVertices];
  int32_t count = 0;
};

SkyOutline skyOutline(const world::Room& room) {
  SkyOutline outline;
  const uint32_t walls = room.wallSegments.count;
  // The outline takes one vertex per wall in list order and stops when the array is full, leaving
  // later walls out.
  for (uint32_t k = 0; k < walls && outline.count < kSolidAngleMaxVertices; ++k) {
    const world::WallSegment& wall = room.wallSegments.items[k];
    outline.points[outline.count++] = core::Vector3{wall.start.x, wall.start.y + wall.height + kSkyRise, wall.start.z};
  }
  return outline;
}

void colourEnd(const world::Room& room, const SkyOutline* sky, const core::Vector3& point, core::Color4& colour) {
  const float* tint = room.plan.stripColor;
  colour = core::Color4{tint[0], tint[1], tint[2], tint[3]};
  if (!sky) {
    colour.a = 1.0f;
    return;
  }
  const float light = polygonSolidAngle(point, sky->count, sky->points);
  // The strip's own alpha is dropped here too: red 0.5 under light 0.4 becomes 0.2, with alpha
  // 0.4.
  colour = core::Color4{colour.r * light, colour.g * light, colour.b * light, light};
}

}  // namespace

void prepareOpeningStrips(const world::Room& room, PointRow& rowA, PointRow& rowB) {
  const uint32_t last = rowA.last;
  const bool openSky = (room.plan.ceilingStyle & world::kCeilingNone) != 0;
  SkyOutline outline;
  if (openSky) outline = skyOutline(room);
  const SkyOutline* sky = openSky ? &outline : nullptr;
  for (PointRow* row : {&rowA, &rowB}) {
    colourEnd(room, sky, row->points[0], row->colours[0]);
    colourEnd(room, sky, row->points[last], row->colours[last]);
    subdivideSegment4(row->colours[0], row->colours[last], last, row->colours);
  }
}

}  // namespace geometry

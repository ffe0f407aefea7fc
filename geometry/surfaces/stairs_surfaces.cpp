/*
 * Lays the stepped floor and the sloping barrel vault of a stair room between its first two
 * portals. Both builders start from findFlightEnds, sort the two ends by height and take the
 * flight's width from the wall the first portal stands in. The floor walks down from the upper
 * end, lofting a tread, a worn nose and a riser per step, the last step being a tread alone, and
 * hands the riser's bottom row to the next tread as its back. The ceiling shapes one half circle,
 * places a copy at either end and lofts once between them.
 */
#include "geometry/surfaces/stairs_surfaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/log.h"
#include "core/random_channels.h"
#include "core/vector_math.h"
#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/default_floor.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr uint32_t kLast = 4;  // five points across the flight
constexpr uint32_t kEntries = kLast + 1;
constexpr float kRisersPerMetre = 5.3333335f;
// Deepest at the second and fourth points, shallowest at the two sides.
constexpr float kWearProfile[kEntries] = {0.003f, 0.01f, 0.007f, 0.01f, 0.003f};
constexpr float kToneStrength = 0.1f;
constexpr float kFlatLength = 1e-5f;
constexpr float kVaultLift = 1.9f;

Vector3 normalised(const Vector3& v) {
  platform::d3dx::Vector3 in{v.x, v.y, v.z}, out;
  platform::d3dx::vec3Normalize(&out, &in);
  return {out.x, out.y, out.z};
}

// The two portal sides of the flight, in the room's list order, and the
// wall the first stands in.
struct FlightEnds {
  const world::PortalSide* first = nullptr;
  const world::PortalSide* second = nullptr;
  const world::WallSegment* wall = nullptr;
};

// On false, out may be partly filled and must not be used. Portals after the second are ignored.
bool findFlightEnds(const world::Room& room, FlightEnds& out) {
  if (room.portalIds.size() < 2) return false;
  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  out.first = world::nearPortalSide(world::portalAt(instance, room.portalIds[0]), room.id());
  out.second = world::nearPortalSide(world::portalAt(instance, room.portalIds[1]), room.id());
  if (!out.first || !out.second) return false;
  const int32_t wall = out.first->wallIndex;
  if (wall < 0 || static_cast<uint32_t>(wall) >= room.wallSegments.count) return false;
  out.wall = &room.wallSegments.items[wall];
  return true;
}

// Once per room: room ids are never reused within a run.
void reportMissingEnds(const world::Room& room, const char16_t* what) {
  // The floor and the ceiling share this list, so whichever is built first reports and the other
  // stays silent.
  static std::vector<int32_t> reported;
  if (std::find(reported.begin(), reported.end(), room.id()) != reported.end()) return;
  reported.push_back(room.id());
  core::Log& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"geometry: room %ld: stairs need two portals with a side in the room; %s", room.id(), what);
}

// Horizontal unit direction from a to b (left as it is when a and b stand
// one above the other) and the horizontal length.
Vector3 horizontalDirection(const Vector3& a, const Vector3& b, float& length) {
  Vector3 d{b.x - a.x, 0.0f, b.z - a.z};
  length = std::sqrt(d.x * d.x + d.z * d.z);
  if (length > kFlatLength) d = core::scaledVector(d, 1.0f / length);
  return d;
}

// One row of a step: five entries across the flight.
struct StepRow {
  Vector3 points[kEntries];
  Vector3 normals[kEntries];
  TexCoord3 tex0[kEntries];
  TexCoord3 tex1[kEntries];
  core::Color4 colours[kEntries];
};

// Joins the caller's arrays with the normals and colours held in scratch as one row. The row
// points into scratch, so it is good only until scratch is filled again: a pair must be lofted
// before sa and sb are reused. With pointNormals given, normal is not read.
PointRow stepRow(Vector3* points, const Vector3& normal, Vector3* pointNormals, TexCoord3* tex0, TexCoord3* tex1,
                 core::Color4* colour, const Vector3* tangent, StepRow& scratch) {
  if (pointNormals) {
    std::copy(pointNormals, pointNormals + kEntries, scratch.normals);
  } else {
    std::fill(scratch.normals, scratch.normals + kEntries, normal);
  }
  std::fill(scratch.colours, scratch.colours + kEntries, *colour);
  return PointRow{kLast, points, scratch.normals, tangent, tex0, tex1, scratch.colours};
}

}  // namespace

// The heaviest wear bit wins: 2 and 32 set together give 4. Bits not tested here, such as 1, give
// 0.
float stairsWear(uint32_t wear) {
  if (wear & 2) return 4.0f;
  if (wear & (4 | 8)) return 3.0f;
  if (wear & 16) return 2.0f;
  if (wear & 32) return 1.0f;
  return 0.0f;
}

bool buildStairsFloor(world::Room& room, uint32_t ceilingStyle) {
  FlightEnds ends;
  if (!findFlightEnds(room, ends)) {
    reportMissingEnds(room, u"laying a plain floor");
    return buildDefaultFloor(room, ceilingStyle);
  }
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(plan.floorTexture);
  if (!texture) return false;

  const float width = ends.wall->panelWidth;
  Vector3 a = world::portalSideFloorPoint(*ends.first);
  Vector3 b = world::portalSideFloorPoint(*ends.second);
  if (a.y < b.y) std::swap(a, b);  // a: the upper end
  float length = 0.0f;
  const Vector3 d = horizontalDirection(a, b, length);
  const Vector3 across{-d.z, 0.0f, d.x};
  // Zero or negative, since a is the upper end; rise takes the same sign, so multiplying it by the
  // step index goes down.
  const float drop = b.y - a.y;
  const float wear = stairsWear(plan.floorWear);
  // A drop of -3 gives -16, so 16 risers and 17 treads; over a length of 5.1 a tread is 0.3 deep
  // and rise is -0.1875.
  const uint32_t risers = static_cast<uint32_t>(std::fabs(std::floor(drop * kRisersPerMetre + 0.5f)));
  const float run = length / static_cast<float>(risers + 1);
  // Too small a drop for one riser: one flat tread, and no riser height.
  const float rise = risers > 0 ? drop / static_cast<float>(risers) : 0.0f;

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kFloorRange], true);
  if (!batch.isOpen()) return false;
  render::VertexBatchWriter& writer = batch.writer();
  core::RandomChannels& random = core::gRandomChannels();
  const uint32_t channel = core::kRandomTerrain;

  const DirtCorners dirt = drawDirtCorners(texture);
  const render::TexCoord* c = dirt.c;
  TexCoord3 m0[kEntries], m1[kEntries], m2[kEntries], m3[kEntries];
  texCoordRow(m0, kLast, c[0], c[1]);
  // The dirt cell is shared out down one step: the tread takes the first 80 percent, the nose the
  // next 10, the riser the rest.
  const float v1 = c[0].v + 0.8f * (c[2].v - c[0].v);
  const float v2 = c[0].v + 0.9f * (c[2].v - c[0].v);
  texCoordRow(m1, kLast, c[0].u, v1, c[1].u, v1);
  texCoordRow(m2, kLast, c[2].u, v2, c[3].u, v2);
  texCoordRow(m3, kLast, c[2], c[3]);

  const Vector3 up{0.0f, 1.0f, 0.0f};
  Vector3 ups[kEntries], risersNormal[kEntries];
  std::fill(ups, ups + kEntries, up);
  std::fill(risersNormal, risersNormal + kEntries, d);

  const Vector3 start = core::vectorDifference(a, core::scaledVector(across, width / 2.0f));
  const Vector3 span = core::scaledVector(across, width);
  const float amplitude = world::surfaceNoiseAmplitude(room, plan.floorCoarseness);
  const float* tint = plan.stripColor;

  Vector3 back[kEntries];
  subdivideSegment(start, core::vectorSum(start, span), kLast, back);
  for (uint32_t i = 0; i <= risers; ++i) {
    const bool lastStep = i == risers;
    core::Color4 tone;
    render::randomToneColor(texture, channel, kToneStrength, tone);
    core::Color4 colour{tone.r * tint[0], tone.g * tint[1], tone.b * tint[2], 1.0f};

    TexCoord3 t0[kEntries], t1[kEntries], t2[kEntries], t3[kEntries];
    const float uStart = static_cast<float>(i % 2);
    // Tread, nose and riser continue one texture from v 0 to 1, breaking at 0.7 and 0.75; the last
    // tread runs to 1 by itself.
    texCoordRow(t0, kLast, uStart, 0.0f, 4.0f, 0.0f);
    texCoordRow(t1, kLast, uStart, 0.7f, 4.0f, 0.7f);
    texCoordRow(t2, kLast, uStart, 0.75f, 4.0f, 0.75f);
    texCoordRow(t3, kLast, uStart, 1.0f, 4.0f, 1.0f);

    float depth = static_cast<float>(i + 1) * run;
    float height = static_cast<float>(i) * rise;
    // The last tread gets no jitter, since its front edge must meet the lower portal: depth is
    // then the full length and height the full drop.
    if (!lastStep) {
      depth += random.randomFloat(channel, -0.2f, 0.2f);
      height += random.randomFloat(channel, -0.02f, 0.02f);
    }
    const Vector3 frontStart{start.x + depth * d.x, start.y + height, start.z + depth * d.z};
    Vector3 front[kEntries], nose[kEntries];
    subdivideSegment(frontStart, core::vectorSum(frontStart, span), kLast, front);
    if (!lastStep) {
      // The tread's edge worn down and back, most in the two walking tracks.
      const float k = random.randomFloat(channel, 0.5f, 1.0f) * wear * 3.0f;
      for (uint32_t j = 0; j < kEntries; ++j) {
        // At wear 4 k can reach 12, which gives a track point an amount of 0.12: the tread edge
        // moves down and back by 0.12 and the nose drops 0.24. Without wear, nose and front
        // coincide.
        const float amount = k * kWearProfile[j];
        // Copied before front moves, since the nose keeps the unworn depth and the riser below it
        // stays upright.
        nose[j] = front[j];
        nose[j].y -= 2.0f * amount;
        front[j] = Vector3{front[j].x - d.x * amount, front[j].y - amount, front[j].z - d.z * amount};
      }
    }
    const float jitter = random.randomFloat(channel, -0.02f, 0.02f);
    const Vector3 bottomStart{start.x + depth * d.x, start.y + static_cast<float>(i + 1) * rise + jitter,
                              start.z + depth * d.z};
    Vector3 bottom[kEntries];
    subdivideSegment(bottomStart, core::vectorSum(bottomStart, span), kLast, bottom);

    StepRow sa, sb;
    const uint32_t treadFlags = lastStep ? 0x3bu : 0x0bu;
    const PointRow treadA = stepRow(front, up, nullptr, lastStep ? t3 : t1, m1, &colour, &across, sa);
    const PointRow treadB = stepRow(back, up, nullptr, t0, m0, &colour, &across, sb);
    if (!loftProfilesReversed(treadA, treadB, treadFlags, amplitude, 1, writer)) return false;
    if (!lastStep) {
      // Normals turn from up at the tread's edge to d at the nose, so the worn edge is shaded as
      // if rounded.
      const PointRow noseA = stepRow(nose, d, risersNormal, t2, m2, &colour, &across, sa);
      const PointRow noseB = stepRow(front, up, ups, t1, m1, &colour, &across, sb);
      if (!loftProfilesReversed(noseA, noseB, kLoftPointNormals | kLoftShadeEdge0 | kLoftShadeEdge1, amplitude, 1,
                                writer)) {
        return false;
      }
      const PointRow riserA = stepRow(bottom, d, nullptr, t3, m3, &colour, &across, sa);
      const PointRow riserB = stepRow(nose, d, nullptr, t2, m2, &colour, &across, sb);
      if (!loftProfilesReversed(riserA, riserB, kLoftShadeEdge0 | kLoftShadeEdge1 | kLoftShadeEdge2, amplitude, 1,
                                writer)) {
        return false;
      }
    }
    // The next tread starts from the same points this riser ended on. Working them out afresh
    // would open a gap, as the jitter is drawn anew for each step.
    std::copy(bottom, bottom + kEntries, back);
  }
  return batch.commit();
}

// Unlike the floor there is no fallback surface: without both ends the room goes without a vault
// and the call succeeds.
bool buildStairsCeiling(world::Room& room, uint32_t) {
  FlightEnds ends;
  if (!findFlightEnds(room, ends)) {
    reportMissingEnds(room, u"no vault");
    return true;
  }
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(plan.ceilingTexture);
  if (!texture) return false;

  Vector3 c0 = world::portalSideCenter(*ends.first);
  Vector3 c1 = world::portalSideCenter(*ends.second);
  if (c0.y > c1.y) std::swap(c0, c1);  // c0: the lower end
  float length = 0.0f;
  const Vector3 d = horizontalDirection(c0, c1, length);
  const float radius = ends.wall->panelWidth * 0.5f;
  const float offset = ends.wall->thickness;
  const float uMeters = render::textureUMeters(texture);
  const float vMeters = render::textureVMeters(texture);
  const float pi = std::numbers::pi_v<float>;
  const float arc = radius * pi;
  // About two segments to a texture repeat, and at least 4: a flight 2 wide has an arc of 3.14
  // and, with vMeters 1, gets 6.
  const uint32_t segments = static_cast<uint32_t>(std::max(4.0f, std::floor(2.0f * arc / vMeters + 0.5f)));
  const uint32_t steps = static_cast<uint32_t>(std::max(0.0f, std::floor(2.0f * length / uMeters + 0.5f)));

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], true);
  if (!batch.isOpen()) return false;

  SheetRow lower(segments), upper(segments);
  // A half circle in the YZ plane from one side over the top to the other; the second call, with
  // radius -1, gives unit normals toward the axis.
  arcPointsYZ(pi, 0.0f, Vector3{0.0f, 0.0f, 0.0f}, radius, 1.0f, segments, lower.points.data());
  arcPointsYZ(pi, 0.0f, Vector3{0.0f, 0.0f, 0.0f}, -1.0f, 1.0f, segments, lower.normals.data());
  // Copied while still centred on the origin; after the transform below it would carry the lower
  // end's placement.
  upper.points = lower.points;

  const Vector3 rise = core::vectorDifference(c1, c0);
  // f runs up the slope, e lies level across it and u = f x e stands square to both, so the half
  // circle is set at right angles to the slope, not upright.
  const Vector3 f = normalised(rise);
  const Vector3 e = normalised(Vector3{f.z, 0.0f, -f.x});
  const Vector3 u{f.y * e.z - f.z * e.y, f.z * e.x - f.x * e.z, f.x * e.y - f.y * e.x};
  // cos(pi / 2) is practically zero, so the lift is 1.9 whatever the radius. Adding rise for the
  // other end keeps the vault parallel to the line between the portal centres.
  const Vector3 origin0 = core::vectorSum(core::vectorSum(c0, core::scaledVector(d, offset)),
                                          Vector3{0.0f, kVaultLift - radius * std::cos(pi / 2.0f), 0.0f});
  const Vector3 origin1 = core::vectorSum(origin0, rise);
  platform::d3dx::Matrix m0, m1;
  matrixFromAxes(m0, f, u, e, origin0);
  matrixFromAxes(m1, f, u, e, origin1);
  transformPoints(lower.points.data(), segments, m0);
  transformPoints(upper.points.data(), segments, m1);
  // m0 and m1 share their axes and differ only in origin, so one turned set of normals serves both
  // rows.
  transformNormals(lower.normals.data(), segments, m1);
  upper.normals = lower.normals;

  const float repeats = std::floor(arc / vMeters + 0.5f);
  texCoordRow(lower.texCoords0.data(), segments, 0.0f, repeats, 0.0f, 0.0f);
  texCoordRow(upper.texCoords0.data(), segments, length / uMeters, repeats, length / uMeters, 0.0f);
  const DirtCorners dirt = drawDirtCorners(texture);
  texCoordRow(lower.texCoords1.data(), segments, dirt.c[2], dirt.c[0]);
  texCoordRow(upper.texCoords1.data(), segments, dirt.c[3], dirt.c[1]);
  const core::Color4 tint{plan.stripColor[0], plan.stripColor[1], plan.stripColor[2], plan.stripColor[3]};
  std::fill(lower.colours.begin(), lower.colours.end(), tint);
  std::fill(upper.colours.begin(), upper.colours.end(), tint);

  // A twentieth of the width at coarseness 1: a flight 2 wide with coarseness 0.5 gives 0.05.
  const float amplitude = ends.wall->panelWidth * plan.ceilingCoarseness * 0.05f;
  if (!loftProfiles(lower.row(false), upper.row(false), kLoftPointNormals | kLoftShadeEdge0 | kLoftShadeEdge1,
                    amplitude, steps, batch.writer())) {
    return false;
  }
  return batch.commit();
}

}  // namespace geometry

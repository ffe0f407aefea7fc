/*
 * Builds two kinds of vault bay that differ in their curves: straight gable slopes, and pointed
 * arches made of circular arcs. Both take the bay's measurements, place four ribs from one
 * profile, set the texture pairs, fill two half rows for each of the four sides and pass
 * everything to loftBaySides. Profiles start at the corner and end at the crown, but the side rows
 * are stored crown first, so both helpers reverse what they fill.
 */
#include "geometry/surfaces/gable_ogive_bays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "geometry/surfaces/vault_bay.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTrimInset = 0.8f;
constexpr float kTrimmed = 0.01f;
const Vector3 kZero{0.0f, 0.0f, 0.0f};

// A vector of no length comes back unchanged, which avoids dividing by zero.
Vector3 unit(const Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// The gable's slope from its springing point to its top: points, and its
// one normal in every entry.
void gableHalf(const Vector3& spring, const Vector3& top, uint32_t n, PointRowBuffer& row) {
  subdivideSegment(spring, top, n, row.points);
  const float dx = top.x - spring.x, dz = top.z - spring.z;
  const float w = std::sqrt(dx * dx + dz * dz);
  const float rise = top.y - spring.y;
  const Vector3 e = w > 0.0f ? Vector3{dx / w, 0.0f, dz / w} : kZero;
  // Perpendicular to the slope, pointing down and towards the top's side. A run of 3 and a rise of
  // 4 give 0.8 along e and -0.6 in y. With no run the normal is zero.
  const Vector3 normal = unit(Vector3{rise * e.x, -w, rise * e.z});
  std::fill(row.normals, row.normals + n + 1, normal);
  reverseRow(row, n);
}

// The sides at constant x use kYZ and those at constant z use kXY.
enum class ArcPlane { kYZ, kXY };

// a0 is the springing angle and a1 the angle at the arch's point. The second arc, of radius -1
// about the origin, yields unit normals towards the centre.
void ogiveHalf(ArcPlane plane, float a0, float a1, const Vector3& centre, float radius, uint32_t n,
               PointRowBuffer& row) {
  if (plane == ArcPlane::kYZ) {
    arcPointsYZ(a0, a1, centre, radius, 1.0f, n, row.points);
    arcPointsYZ(a0, a1, kZero, -1.0f, 1.0f, n, row.normals);
  } else {
    arcPointsXY(a0, a1, centre, radius, 1.0f, n, row.points);
    arcPointsXY(a0, a1, kZero, -1.0f, 1.0f, n, row.normals);
  }
  reverseRow(row, n);
}

}  // namespace

// Finds the arc that leaves the springing vertically, with its centre on the springing line, and
// reaches height d after a run of h. From (R - h)^2 + d^2 = R^2 comes R = (h^2 + d^2) / 2h. For h
// 3 and d 5, R is 5.67 and the angle 1.08. h must not be zero, nor d less than h, as asin can't
// return more than a quarter turn.
OgiveArch ogiveArch(float h, float d) {
  const float k = d / h;
  const float q = (k * k + 1.0f) * 0.5f;
  // k / q can't exceed 1 except by rounding, and asin would then return NaN.
  return OgiveArch{q * h, std::asin(std::min(k / q, 1.0f))};
}

bool buildGableVaultBay(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  BayGeometry g;
  if (!bayGeometry(room, span, g)) return true;
  const uint32_t n = g.n;
  const float rise = g.yc - g.y0;
  const float um = vaultRepeatMeters(render::textureUMeters(texture));
  const float vm = vaultRepeatMeters(render::textureVMeters(texture));
  const float theta = room.plan.springAngle;

  BayRows rows;
  Vector3 profile[kPointRowEntries];
  // A straight rib, from the corner at distance d and height 0 to the centre at the full rise; the
  // base height y0 is passed to placeRibs separately.
  subdivideSegment(Vector3{g.d, 0.0f, 0.0f}, Vector3{0.0f, rise, 0.0f}, n, profile);
  placeRibs(g, profile, g.y0, rows.ribs);
  // No minimum on v: a low spring angle over a narrow bay may give 0.
  bayTexturePair(rows, kPairX, n, vaultTiles(g.hx / um), std::floor(theta * g.hz / vm + 0.5f));
  bayTexturePair(rows, kPairZ, n, vaultTiles(g.hz / um), std::floor(theta * g.hx / vm + 0.5f));
  rows.baseFlags = vaultTrimSize(room) > kTrimmed ? 0xDu : 0xCu;

  const float x0 = span.x0, x1 = span.x1, z0 = span.z0, z1 = span.z1, m = span.margin;
  const float y0 = g.y0, yc = g.yc, cx = g.cx, cz = g.cz;
  // The sides go round the bay as x0, z1, x1, z0, and each one's first half starts at the corner
  // where the previous side ended. The margin shortens a slope at its foot only.
  gableHalf(Vector3{x0, y0, z0 + m}, Vector3{x0, yc, cz}, n, rows.walls[0][0]);
  gableHalf(Vector3{x0, y0, z1 - m}, Vector3{x0, yc, cz}, n, rows.walls[0][1]);
  gableHalf(Vector3{x0 + m, y0, z1}, Vector3{cx, yc, z1}, n, rows.walls[1][0]);
  gableHalf(Vector3{x1 - m, y0, z1}, Vector3{cx, yc, z1}, n, rows.walls[1][1]);
  gableHalf(Vector3{x1, y0, z1 - m}, Vector3{x1, yc, cz}, n, rows.walls[2][0]);
  gableHalf(Vector3{x1, y0, z0 + m}, Vector3{x1, yc, cz}, n, rows.walls[2][1]);
  gableHalf(Vector3{x1 - m, y0, z0}, Vector3{cx, yc, z0}, n, rows.walls[3][0]);
  gableHalf(Vector3{x0 + m, y0, z0}, Vector3{cx, yc, z0}, n, rows.walls[3][1]);
  return loftBaySides(room, span, texture, g, rows);
}

bool buildOgiveVaultBay(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  BayGeometry g;
  if (!bayGeometry(room, span, g)) return true;
  const uint32_t n = g.n;
  const float um = vaultRepeatMeters(render::textureUMeters(texture));
  const float vm = vaultRepeatMeters(render::textureVMeters(texture));
  const OgiveArch ax = ogiveArch(g.hx, g.d);
  const OgiveArch az = ogiveArch(g.hz, g.d);

  BayRows rows;
  Vector3 profile[kPointRowEntries];
  // A quarter circle of radius d puts the crown d above the springing, the same height to which
  // ogiveArch fits the side arches.
  arcPointsXY(0.0f, kPi / 2.0f, kZero, g.d, 1.0f, n, profile);
  placeRibs(g, profile, g.y0, rows.ribs);
  // v is the arc's length in repeats and is left unrounded, unlike in the gable bay.
  bayTexturePair(rows, kPairX, n, vaultTiles(ax.radius / um), ax.angle * ax.radius / vm);
  bayTexturePair(rows, kPairZ, n, vaultTiles(az.radius / um), az.angle * az.radius / vm);
  const float trim = vaultTrimSize(room);
  rows.baseFlags = trim > kTrimmed ? 0x1000000Fu : 0x1000000Cu;

  const float t = kTrimInset * trim;
  const float x0 = span.x0, x1 = span.x1, z0 = span.z0, z1 = span.z1, m = span.margin, y0 = g.y0;
  const float rx = ax.radius, rz = az.radius, alx = ax.angle, alz = az.angle;
  using enum ArcPlane;
  // Each centre lies one radius in from the arch's foot, so the arc starts exactly at the margin:
  // at angle pi, z is z0 + m + rz - rz. Halves at the high end start at angle 0 for the same
  // reason. The inset t moves the whole arch inwards, off the side.
  ogiveHalf(kYZ, kPi, kPi - alz, Vector3{x0 + t, y0, z0 + m + rz}, rz, n, rows.walls[0][0]);
  ogiveHalf(kYZ, 0.0f, alz, Vector3{x0 + t, y0, z1 - m - rz}, rz, n, rows.walls[0][1]);
  ogiveHalf(kXY, kPi, kPi - alx, Vector3{x0 + m + rx, y0, z1 - t}, rx, n, rows.walls[1][0]);
  ogiveHalf(kXY, 0.0f, alx, Vector3{x1 - m - rx, y0, z1 - t}, rx, n, rows.walls[1][1]);
  ogiveHalf(kYZ, 0.0f, alz, Vector3{x1 - t, y0, z1 - m - rz}, rz, n, rows.walls[2][0]);
  ogiveHalf(kYZ, kPi, kPi - alz, Vector3{x1 - t, y0, z0 + m + rz}, rz, n, rows.walls[2][1]);
  ogiveHalf(kXY, 0.0f, alx, Vector3{x1 - m - rx, y0, z0 + t}, rx, n, rows.walls[3][0]);
  ogiveHalf(kXY, kPi, kPi - alx, Vector3{x0 + m + rx, y0, z0 + t}, rx, n, rows.walls[3][1]);
  return loftBaySides(room, span, texture, g, rows);
}

}  // namespace geometry

/*
 * Builds a straight-sided or pointed tunnel vault as two strips, one rising from each springing
 * line to the shared top line. Both builders follow one path: extentOf turns the span into
 * measures free of the axis, the two end rows of each strip are filled into a VaultStrips, and
 * loftVaultStrips lofts between them and gives the result. Strip 1 is strip 0 turned half round
 * about the vertical axis, which keeps both wound the same way seen from below.
 */
#include "geometry/surfaces/gable_ogive_vaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr uint32_t kGableFlags = kLoftPointNormals | kLoftShadeEdge2 | kLoftShadeEdge3;
constexpr uint32_t kOgiveFlags = kLoftPointNormals;
const Vector3 kZero{0.0f, 0.0f, 0.0f};

Vector3 unit(const Vector3& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector comes back unchanged instead of being divided by zero, as when span and rise are
  // both zero.
  return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

struct Extent {
  bool alongX;
  float span, length, cx, cz, y0, yc;
};

Extent extentOf(const world::Room& room, const VaultSpan& v) {
  // The low byte alone is the flag, so 0x100 reads as false.
  const bool alongX = (v.alongX & 0xFFu) != 0;
  return Extent{alongX,
                alongX ? v.z1 - v.z0 : v.x1 - v.x0,
                alongX ? v.x1 - v.x0 : v.z1 - v.z0,
                (v.x0 + v.x1) * 0.5f,
                (v.z0 + v.z1) * 0.5f,
                v.springHeight + room.plan.box.min.y,
                room.plan.box.max.y};
}

}  // namespace

bool buildGableVault(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  const uint32_t n = vaultSegments(span);
  const Extent e = extentOf(room, span);
  const float rise = e.yc - e.y0;
  const float half = e.span * 0.5f;
  // The arc length of the barrel of the same span; a flat one is the half span itself.
  const float theta = room.plan.springAngle;
  // With theta a quarter turn and a half span of 2 the arc is 2 / 1 x 1.571 = 3.14; the test keeps
  // a zero sine out of the division.
  const float arc = theta > kEpsilon ? (half / std::sin(theta)) * theta : half;
  VaultStrips strips;
  strips.familyFlags = kGableFlags;
  strips.vTiles = vaultTiles(arc / vaultRepeatMeters(render::textureVMeters(texture)));
  const float x0 = span.x0, x1 = span.x1, z0 = span.z0, z1 = span.z1;
  for (int k = 0; k < 2; ++k) {
    PointRowBuffer& a = strips.a[k];
    PointRowBuffer& b = strips.b[k];
    Vector3 normal;
    if (e.alongX) {
      // Strip 1 swaps the ends along with the side; swapping just one of the two would turn its
      // face outward.
      const float xa = k == 0 ? x1 : x0, xb = k == 0 ? x0 : x1, z = k == 0 ? z0 : z1;
      subdivideSegment(Vector3{xa, e.y0, z}, Vector3{xa, e.yc, e.cz}, n, a.points);
      subdivideSegment(Vector3{xb, e.y0, z}, Vector3{xb, e.yc, e.cz}, n, b.points);
      // At right angles to the slope (0, rise, half), since -half x rise + rise x half = 0, and
      // pointing down into the room; a flat vault gives straight down.
      normal = unit(Vector3{0.0f, -half, k == 0 ? rise : -rise});
      a.tangent = Vector3{k == 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
    } else {
      const float x = k == 0 ? x0 : x1, za = k == 0 ? z0 : z1, zb = k == 0 ? z1 : z0;
      subdivideSegment(Vector3{x, e.y0, za}, Vector3{e.cx, e.yc, za}, n, a.points);
      subdivideSegment(Vector3{x, e.y0, zb}, Vector3{e.cx, e.yc, zb}, n, b.points);
      normal = unit(Vector3{k == 0 ? rise : -rise, -half, 0.0f});
      a.tangent = Vector3{0.0f, 0.0f, k == 0 ? 1.0f : -1.0f};
    }
    std::fill(a.normals, a.normals + n + 1, normal);
    std::fill(b.normals, b.normals + n + 1, normal);
  }
  return loftVaultStrips(room, span, texture, strips);
}

bool buildOgiveVault(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  const uint32_t n = vaultSegments(span);
  const Extent e = extentOf(room, span);
  VaultStrips strips;
  strips.familyFlags = kOgiveFlags;
  strips.vTiles = vaultTiles((e.span / vaultRepeatMeters(render::textureVMeters(texture))) * (kPi / 3.0f));
  const float x0 = span.x0, x1 = span.x1, z0 = span.z0, z1 = span.z1;
  // Each arc springs on its low or high side and is centred on the far springing line.
  const float from[2] = {kPi, 0.0f};
  const float to[2] = {2.0f * kPi / 3.0f, kPi / 3.0f};
  for (int k = 0; k < 2; ++k) {
    PointRowBuffer& a = strips.a[k];
    PointRowBuffer& b = strips.b[k];
    if (e.alongX) {
      const float xa = k == 0 ? x1 : x0, xb = k == 0 ? x0 : x1, z = k == 0 ? z1 : z0;
      // For a span of 4 from z 0, strip 0 is centred on z 4: at 180 degrees it starts at z 0, at
      // 120 degrees it ends at z 2, 3.46 up.
      arcPointsYZ(from[k], to[k], Vector3{xa, e.y0, z}, e.span, 1.0f, n, a.points);
      arcPointsYZ(from[k], to[k], Vector3{xb, e.y0, z}, e.span, 1.0f, n, b.points);
      // The same sweep with radius -1 about the origin gives unit vectors from the arc back toward
      // its centre, so the normals face inward point by point.
      arcPointsYZ(from[k], to[k], kZero, -1.0f, 1.0f, n, a.normals);
      a.tangent = Vector3{k == 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
    } else {
      const float x = k == 0 ? x1 : x0, za = k == 0 ? z0 : z1, zb = k == 0 ? z1 : z0;
      arcPointsXY(from[k], to[k], Vector3{x, e.y0, za}, e.span, 1.0f, n, a.points);
      arcPointsXY(from[k], to[k], Vector3{x, e.y0, zb}, e.span, 1.0f, n, b.points);
      arcPointsXY(from[k], to[k], kZero, -1.0f, 1.0f, n, a.normals);
      a.tangent = Vector3{0.0f, 0.0f, k == 0 ? 1.0f : -1.0f};
    }
    std::copy(a.normals, a.normals + n + 1, b.normals);
  }
  return loftVaultStrips(room, span, texture, strips);
}

}  // namespace geometry

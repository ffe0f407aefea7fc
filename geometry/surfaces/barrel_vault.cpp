/*
 * Builds ceilings from circular arcs that rise from a springing height by the room's spring angle:
 * a plain barrel, and a bay where two barrels cross. The barrel fills two strips of points and
 * normals and hands them to loftVaultStrips. The bay places its groins first, because the webs of
 * its closed sides end on them; those webs go straight to the writer, then the side arches are
 * filled and loftBaySides gets the whole set. Webs run springing first, while the rows kept for
 * loftBaySides run crown first.
 */
#include "geometry/surfaces/barrel_vault.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tapered_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "geometry/surfaces/vault_bay.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// Flatter arcs meet the wall at an angle, which the shading marks.
constexpr float kShadedSpring = 1.0995574f;
constexpr float kTrimInset = 0.8f;
constexpr uint32_t kBayFlags = 0x10000008u;
constexpr uint32_t kBayTrimmedFlags = 0x10000009u;
constexpr float kTrimmed = 0.01f;

const Vector3 kZero{0.0f, 0.0f, 0.0f};

}  // namespace

bool buildBarrelVault(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  const float s = room.plan.springAngle;
  // A zero angle would make the radius divide by sin 0. The test is negated so that a NaN angle
  // leaves here too.
  if (!(s > kEpsilon)) return true;
  const uint32_t n = vaultSegments(span);
  // Only the low byte of alongX decides the direction, so 0x100 counts as z.
  const bool alongX = (span.alongX & 0xFFu) != 0;
  const float width = alongX ? span.z1 - span.z0 : span.x1 - span.x0;
  // Half the width is r sin(s), and the centre lies r cos(s) under the springing. With width 4 and
  // s = pi/6, r is 4, the centre is 3.46 below and the crown rises 0.54.
  const float r = (width * 0.5f) / std::sin(s);
  const float cy = span.springHeight + room.plan.box.min.y - std::cos(s) * r;
  const float cx = (span.x0 + span.x1) * 0.5f, cz = (span.z0 + span.z1) * 0.5f;

  VaultStrips strips;
  strips.familyFlags = kLoftPointNormals | (s < kShadedSpring ? kLoftShadeEdge2 : 0u);
  // A strip covers half the arch, an arc of length r * s, so the repeats are counted over that
  // half.
  strips.vTiles = vaultTiles(r * s / vaultRepeatMeters(render::textureVMeters(texture)));
  // Strip 0 starts at the low side and strip 1 at the high side; both end at the crown, at pi/2.
  const float from[2] = {kHalfPi + s, kHalfPi - s};
  for (int k = 0; k < 2; ++k) {
    PointRowBuffer& a = strips.a[k];
    PointRowBuffer& b = strips.b[k];
    if (alongX) {
      // The strips climb from opposite sides, so their ends are swapped as well. That keeps both
      // wound the same way, and the tangent points from a's end to b's.
      const float xa = k == 0 ? span.x1 : span.x0, xb = k == 0 ? span.x0 : span.x1;
      arcPointsYZ(from[k], kHalfPi, Vector3{xa, cy, cz}, r, 1.0f, n, a.points);
      arcPointsYZ(from[k], kHalfPi, Vector3{xb, cy, cz}, r, 1.0f, n, b.points);
      // Radius -1 about the origin gives unit normals pointing from the arc towards its axis.
      arcPointsYZ(from[k], kHalfPi, kZero, -1.0f, 1.0f, n, a.normals);
      a.tangent = Vector3{k == 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
    } else {
      const float za = k == 0 ? span.z0 : span.z1, zb = k == 0 ? span.z1 : span.z0;
      arcPointsXY(from[k], kHalfPi, Vector3{cx, cy, za}, r, 1.0f, n, a.points);
      arcPointsXY(from[k], kHalfPi, Vector3{cx, cy, zb}, r, 1.0f, n, b.points);
      arcPointsXY(from[k], kHalfPi, kZero, -1.0f, 1.0f, n, a.normals);
      a.tangent = Vector3{0.0f, 0.0f, k == 0 ? 1.0f : -1.0f};
    }
    std::copy(a.normals, a.normals + n + 1, b.normals);
  }
  return loftVaultStrips(room, span, texture, strips);
}

bool buildBarrelVaultBay(world::Room& room, const VaultSpan& span) {
  render::TextureRecord* texture = surfaceTexture(room.plan.ceilingTexture);
  if (!texture || !span.writer) return false;
  const float s = room.plan.springAngle;
  BayGeometry g;
  if (!(s > kEpsilon) || !bayGeometry(room, span, g)) return true;
  const uint32_t n = g.n;
  const float sinS = std::sin(s), cosS = std::cos(s);
  // The smaller half extent sets the rise, and rx or ry squashes the wider arc to match. With hx 3
  // and hz 2, rx is 2/3, so the arc of radius 3 / sin(s) across x is 2 / sin(s) high, which is
  // bigR, and all arcs meet at one crown.
  const float small = std::min(g.hx, g.hz);
  const float bigR = small / sinS;
  const float cy = g.y0 - cosS * bigR;
  const float ry = g.hx < g.hz ? g.hx / g.hz : 1.0f;
  const float rx = g.hx >= g.hz ? g.hz / g.hx : 1.0f;
  const float um = vaultRepeatMeters(render::textureUMeters(texture));
  const float vm = vaultRepeatMeters(render::textureVMeters(texture));

  // Groins from the corner at the springing to the crown over the centre.
  Vector3 groin[kPointRowEntries];
  arcPointsXY(kHalfPi - s, kHalfPi, kZero, g.d / sinS, small / g.d, n, groin);
  BayRows rows;
  placeRibs(g, groin, cy, rows.ribs);  // crown first
  bayTexturePair(rows, kPairX, n, vaultTiles((g.hx / sinS) / um), std::floor(s * (g.hz / sinS) / vm + 0.5f));
  bayTexturePair(rows, kPairZ, n, vaultTiles((g.hz / sinS) / um), std::floor(s * (g.hx / sinS) / vm + 0.5f));

  // The closed sides: a web from the centre arc across the side up to the
  // crown, springing first, to each of the side's groins.
  const float* shade = render::textureCornerShade(texture);
  TaperLoftParams params;
  params.edgeTint = core::Color4{shade[0], shade[1], shade[2], shade[3]};
  params.flags = kLoftPointNormals;
  const core::Color4 tint = vaultTint(room);
  for (uint32_t side = 0; side < 4; ++side) {
    // Without bayQuarters every side counts as closed.
    if (span.bayQuarters && span.bayQuarters[side]) continue;
    PointRowBuffer arc;
    const Vector3 centre{g.cx, cy, g.cz};
    if (side == 0 || side == 2) {
      const float from = side == 0 ? kHalfPi + s : kHalfPi - s;
      arcPointsXY(from, kHalfPi, centre, g.hx / sinS, rx, n, arc.points);
      arcPointsXY(from, kHalfPi, kZero, -1.0f, 1.0f, n, arc.normals);
    } else {
      const float from = side == 1 ? kHalfPi - s : kHalfPi + s;
      arcPointsYZ(from, kHalfPi, centre, g.hz / sinS, ry, n, arc.points);
      arcPointsYZ(from, kHalfPi, kZero, -1.0f, 1.0f, n, arc.normals);
    }
    arc.colours[0] = tint;
    TexCoord3 inner[kPointRowEntries], outer[kPointRowEntries];
    // The pair is kept crown first, as the ribs are, so it is turned round along with them.
    std::reverse_copy(rows.inner[kPairX], rows.inner[kPairX] + n + 1, inner);
    std::reverse_copy(rows.outer[kPairX], rows.outer[kPairX] + n + 1, outer);
    const BaySide& bs = kBaySides[side];
    for (uint32_t half = 0; half < 2; ++half) {
      // A copy, because loftBaySides still needs the shared rib in its crown-first order.
      PointRowBuffer rib = rows.ribs[half == 0 ? bs.firstCorner : bs.secondCorner];
      reverseRow(rib, n);  // springing first, as the arc
      rib.colours[0] = tint;
      PointRow rowA = arc.row(n);
      PointRow rowB = rib.row(n);
      rowA.texCoords0 = rowA.texCoords1 = inner;
      rowB.texCoords0 = rowB.texCoords1 = outer;
      // The two halves lie on opposite sides of the centre arc, so the second needs the opposite
      // mirror sign and winding to face the same way.
      params.mirror = half == 0 ? 1.0f : -1.0f;
      params.reverseWinding = half == 0 ? 1 : 0;
      if (!loftTapered(rowA, rowB, params, n, *span.writer)) return false;
    }
  }

  // The open sides: the barrel's arch standing just inside the side.
  const float t = kTrimInset * vaultTrimSize(room);
  for (uint32_t side = 0; side < 4; ++side) {
    PointRowBuffer* halves = rows.walls[side];
    for (uint32_t half = 0; half < 2; ++half) {
      // Half 1 rises from the side's first corner, half 2 from its second.
      switch (side) {
        case 0:
        case 2: {
          const float x = side == 0 ? span.x0 + t : span.x1 - t;
          // Corners are taken in order round the bay: side 0 goes from low to high z, side 1 from
          // low to high x, and sides 2 and 3 come back.
          const bool lowZ = (side == 0) == (half == 0);
          const float from = lowZ ? kHalfPi + s : kHalfPi - s;
          arcPointsYZ(from, kHalfPi, Vector3{x, cy, g.cz}, g.hz / sinS, ry, n, halves[half].points);
          arcPointsYZ(from, kHalfPi, kZero, -1.0f, 1.0f, n, halves[half].normals);
          break;
        }
        default: {
          const float z = side == 1 ? span.z1 - t : span.z0 + t;
          const bool lowX = (side == 1) == (half == 0);
          const float from = lowX ? kHalfPi + s : kHalfPi - s;
          arcPointsXY(from, kHalfPi, Vector3{g.cx, cy, z}, g.hx / sinS, rx, n, halves[half].points);
          arcPointsXY(from, kHalfPi, kZero, -1.0f, 1.0f, n, halves[half].normals);
          break;
        }
      }
      // Filled from the springing up, then turned crown first like the ribs.
      reverseRow(halves[half], n);
    }
  }
  rows.baseFlags = vaultTrimSize(room) > kTrimmed ? kBayTrimmedFlags : kBayFlags;
  return loftBaySides(room, span, texture, g, rows);
}

}  // namespace geometry

/*
 * Supplies the steps shared by the builders of a groin-vault bay. bayGeometry comes first, since
 * its half spans, diagonal and segment count feed the rest; placeRibs then turns one profile into
 * four diagonal ribs, bayTexturePair fills the coordinate tables, and loftBaySides joins the arch
 * halves to the ribs. BayRows carries the rows between these steps, and its wall points must be
 * filled by the caller before the loft.
 */
#include "geometry/surfaces/vault_bay.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/tapered_loft.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

}  // namespace

bool bayGeometry(const world::Room& room, const VaultSpan& span, BayGeometry& out) {
  out.cx = (span.x0 + span.x1) * 0.5f;
  out.cz = (span.z0 + span.z1) * 0.5f;
  out.hx = (span.x1 - span.x0) * 0.5f - span.margin;
  out.hz = (span.z1 - span.z0) * 0.5f - span.margin;
  // Written as a negated comparison so that NaN fails too. On false the centre and half spans have
  // been written, but d, the heights, n and steps have not.
  if (!(out.hx > kEpsilon) || !(out.hz > kEpsilon)) return false;
  // Half the bay's diagonal. A bay 7 by 9 with margin 0.5 has hx 3, hz 4 and d 5.
  out.d = std::sqrt(out.hx * out.hx + out.hz * out.hz);
  out.y0 = span.springHeight + room.plan.box.min.y;
  out.yc = room.plan.box.max.y;
  out.n = vaultSegments(span);
  out.steps = span.margin > 0.0f ? out.n + 1 : out.n;
  return true;
}

core::Vector3 cornerDirection(const BayGeometry& g, BayCorner corner) {
  const float sx = (corner == kCornerHighXLowZ || corner == kCornerHighXHighZ) ? 1.0f : -1.0f;
  const float sz = (corner == kCornerLowXHighZ || corner == kCornerHighXHighZ) ? 1.0f : -1.0f;
  // Needs a d above 0, which a successful bayGeometry ensures. With hx 3, hz 4 and d 5 the corner
  // at high x and high z gives (0.6, 0, 0.8).
  return core::Vector3{sx * g.hx / g.d, 0.0f, sz * g.hz / g.d};
}

void reverseRow(PointRowBuffer& row, uint32_t n) {
  std::reverse(row.points, row.points + n + 1);
  std::reverse(row.normals, row.normals + n + 1);
}

void placeRibs(const BayGeometry& g, const core::Vector3* profile, float originY, PointRowBuffer ribs[4]) {
  const core::Vector3 up{0.0f, 1.0f, 0.0f};
  const core::Vector3 origin{g.cx, originY, g.cz};
  for (uint32_t c = 0; c < 4; ++c) {
    const core::Vector3 e = cornerDirection(g, static_cast<BayCorner>(c));
    // The cross product of e and up, which comes to (-e.z, 0, e.x): horizontal and at right angles
    // to the rib.
    const core::Vector3 across{e.y * up.z - e.z * up.y, e.z * up.x - e.x * up.z, e.x * up.y - e.y * up.x};
    platform::d3dx::Matrix m;
    matrixFromAxes(m, e, up, across, origin);
    // Each corner starts from a fresh copy, because the transform works in place and the same
    // profile serves all four.
    std::copy(profile, profile + g.n + 1, ribs[c].points);
    transformPoints(ribs[c].points, g.n, m);
    std::fill(ribs[c].normals, ribs[c].normals + g.n + 1, core::Vector3{0.0f, -1.0f, 0.0f});
    reverseRow(ribs[c], g.n);
  }
}

void bayTexturePair(BayRows& rows, BayPair pair, uint32_t n, float uTiles, float vTiles) {
  texCoordRow(rows.inner[pair], n, 0.0f, 0.0f, 0.0f, vTiles);
  texCoordRow(rows.outer[pair], n, uTiles, 0.0f, uTiles, vTiles);
}

bool loftBaySides(const world::Room& room, const VaultSpan& span, render::TextureRecord* texture, const BayGeometry& g,
                  BayRows& rows) {
  const float* shade = render::textureCornerShade(texture);
  TaperLoftParams params;
  params.edgeTint = core::Color4{shade[0], shade[1], shade[2], shade[3]};
  const core::Color4 tint = vaultTint(room);
  for (uint32_t s = 0; s < 4; ++s) {
    // A null bayQuarters skips all four sides, and the function then succeeds without lofting
    // anything.
    if (!span.bayQuarters || !span.bayQuarters[s]) continue;
    const BaySide& side = kBaySides[s];
    for (uint32_t half = 0; half < 2; ++half) {
      PointRowBuffer& wall = rows.walls[s][half];
      PointRowBuffer& rib = rows.ribs[half == 0 ? side.firstCorner : side.secondCorner];
      wall.colours[0] = tint;
      rib.colours[0] = tint;
      PointRow rowA = wall.row(g.n);
      PointRow rowB = rib.row(g.n);
      // Coordinates are set on the row view and not in the rib's buffer, because two sides share
      // each rib and may need different pairs: the rib at low x, high z takes kPairZ for the -x
      // side and kPairX for the +z side.
      rowA.texCoords0 = rows.inner[side.pair];
      rowB.texCoords0 = rows.outer[side.pair];
      rowA.texCoords1 = rowA.texCoords0;
      rowB.texCoords1 = rowB.texCoords0;
      // The flags are rebuilt from baseFlags for each patch, so the shading of one closed side
      // does not carry over to the next.
      params.flags = rows.baseFlags | ((span.closedSides & side.closedBit) ? kTaperShadeFirstStep : 0u);
      params.mirror = half == 0 ? 1.0f : -1.0f;
      // Crown first, the first half's patch faces down with the loft's own winding.
      params.reverseWinding = half == 0 ? 0 : 1;
      if (!loftTapered(rowA, rowB, params, g.steps, *span.writer)) return false;
    }
  }
  return true;
}

}  // namespace geometry

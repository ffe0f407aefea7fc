#include "geometry/openings/tunnel_opening.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tapered_loft.h"
#include "geometry/openings/opening_faces.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kTwoPi = 6.2831855f;

// One half of the ring: the profile standing out of the wall at radius r
// plus its own y, swept from a0 to a1. True with nothing built when the
// room has no such trim.
bool ringHalf(const world::Room& room, uint32_t placement, float r, float a0, float a1, uint32_t steps,
              const Vector3& centre, const Vector3& axis, const Vector3& radial) {
  RoomMoulding moulding;
  if (!roomMoulding(room, placement, moulding)) return true;
  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;
  PointRowBuffer buffer;
  PointRow row = buffer.row(last);
  for (uint32_t k = 0; k <= last; ++k) {
    buffer.points[k] = Vector3{p.points[k].x, r + p.points[k].y, 0.0f};
    buffer.normals[k] = Vector3{p.normals[k].x, p.normals[k].y, 0.0f};
    buffer.texCoords0[k] = TexCoord3{0.0f, 1.0f - p.lengths[k], 0.0f};
  }
  // The sweep takes u's rate from the first two entries: one repeat a step.
  buffer.texCoords0[1].u = static_cast<float>(steps);
  buffer.colours[0] = surfaceTint(room);
  return revolveProfile(row, a0, a1, centre, axis, radial, steps, *moulding.writer);
}

}  // namespace

bool buildTunnelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  const float w = slotLength(span);
  const float P = opening.pieceHeight, D = opening.archDepth;
  const float r = 0.5f * opening.archWidth;
  const float yc = opening.sill + std::max(0.0f, opening.archHeight - 0.5f * opening.archWidth);
  const world::TrimDescription& side = opening.trims[world::kOpeningArchVertical];
  const world::TrimDescription& head = opening.trims[world::kOpeningArchHorizontal];
  // Unset sizes (-1) are no trim: else the ring band would lie inside the
  // hole and the bore start in the room.
  const float tA = 0.5f * (trimLength(side.sizes[0]) + trimLength(head.sizes[0]));
  const float d0 = std::min(0.5f * (trimLength(side.sizes[1]) + trimLength(head.sizes[1])), D);
  const float R = r + tA;
  const float cx = 0.5f * w;
  const OpeningSegments seg = openingSegments(opening);
  const uint32_t nA = seg.halfRows, nB = seg.halfColumns, nC = seg.quarterColumns;
  const uint32_t nAB = nA + nB;
  const float aA = kHalfPi * static_cast<float>(nA) / static_cast<float>(nAB);
  const bool closed = opening.openBack == 0;
  const bool masonry = (room.plan.openingStyle & kWallsOfMasonry) != 0;
  const uint32_t e1 = opening.closedEdges & kClosedLeft, e2 = opening.closedEdges & kClosedRight;
  const uint32_t e4 = opening.closedEdges & kClosedBottom, e8 = opening.closedEdges & kClosedTop;

  OpeningFaces faces(room, placement, wallU, w, P, writer);
  if (!faces.ready()) return false;
  const float um = faces.uMeters(), vm = faces.vMeters();

  if (!masonry) {
    auto line = [](PointRow& row, uint32_t n, Vector3 p, Vector3 q) { openingLine(row.points, n, p, q); };
    auto arc = [&](PointRow& row, uint32_t n, float a0, float a1) { openingArc(row.points, n, a0, a1, cx, yc, R, 0); };
    // 1, 2: the slot's left edge to the circle's left quarter, split at the diameter.
    line(faces.rowA(nA), nA, {0, 0, 0}, {0, 0.5f * P, 0});
    arc(faces.rowB(nA), nA, kPi + aA, kPi);
    if (!faces.face(false, nC, e1 | ((e4 || e1) ? kLoftShadeCorner0 : 0))) return false;
    line(faces.rowA(nA), nA, {0, 0.5f * P, 0}, {0, P, 0});
    arc(faces.rowB(nA), nA, kPi, kPi - aA);
    if (!faces.face(false, nC, e1 | ((e1 || e8) ? kLoftShadeCorner2 : 0))) return false;
    // 3, 4: the circle's top to the slot's top edge.
    arc(faces.rowA(nB), nB, kPi - aA, kHalfPi);
    line(faces.rowB(nB), nB, {0, P, 0}, {cx, P, 0});
    if (!faces.face(true, nC, e8 | ((e1 || e8) ? kLoftShadeCorner2 : 0))) return false;
    arc(faces.rowA(nB), nB, kHalfPi, aA);
    line(faces.rowB(nB), nB, {cx, P, 0}, {w, P, 0});
    if (!faces.face(true, nC, e8 | ((e2 || e8) ? kLoftShadeCorner3 : 0))) return false;
    // 5, 6: the circle's right quarter to the slot's right edge.
    arc(faces.rowA(nA), nA, 0.0f, aA);
    line(faces.rowB(nA), nA, {w, 0.5f * P, 0}, {w, P, 0});
    if (!faces.face(false, nC, e2 | ((e2 || e8) ? kLoftShadeCorner3 : 0))) return false;
    arc(faces.rowA(nA), nA, -aA, 0.0f);
    line(faces.rowB(nA), nA, {w, 0, 0}, {w, 0.5f * P, 0});
    if (!faces.face(false, nC, e2 | ((e4 || e2) ? kLoftShadeCorner1 : 0))) return false;
    // 7: the slot's foot to the circle's bottom.
    line(faces.rowA(2 * nB), 2 * nB, {0, 0, 0}, {w, 0, 0});
    arc(faces.rowB(2 * nB), 2 * nB, kPi + aA, kTwoPi - aA);
    if (!faces.face(true, nC, e4)) return false;
  }

  const uint32_t around = 2 * nAB;  // segments of a half circle
  // 8: the disc closing a blind hole, its texture shifted against the wall's.
  if (closed) {
    if (tA > kTrimPresent) faces.shiftMapping();
    if (!masonry) {
      openingArc(faces.rowA(around).points, around, kThreeHalfPi, kHalfPi, cx, yc, r, D);
      openingLine(faces.rowB(around).points, around, {cx, yc, D}, {cx, yc, D});
      if (!faces.backWall(false, 1, kLoftShadeEdge0)) return false;
      openingLine(faces.rowA(around).points, around, {cx, yc, D}, {cx, yc, D});
      openingArc(faces.rowB(around).points, around, -kHalfPi, kHalfPi, cx, yc, r, D);
      if (!faces.backWall(false, 1, kLoftShadeEdge1)) return false;
    }
  }

  // 9, 10: the bore, each half from the bottom to the top.
  const float vBottom = kPi * r / vm;
  {
    PointRow& A = faces.rowA(around);
    PointRow& B = faces.rowB(around);
    openingArc(A.points, around, kThreeHalfPi, kHalfPi, cx, yc, r, d0);
    openingArc(B.points, around, kThreeHalfPi, kHalfPi, cx, yc, r, D);
    openingArc(A.normals, around, kThreeHalfPi, kHalfPi, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, around, 1.0f - (D - d0) / um, vBottom, 1.0f - (D - d0) / um, 0.0f);
    openingTexCoords(B.texCoords0, around, 1.0f, vBottom, 1.0f, 0.0f);
    if (!faces.reveal(1, kLoftPointNormals | (closed ? kLoftShadeEdge1 : 0), Vector3{})) return false;
  }
  {
    PointRow& A = faces.rowA(around);
    PointRow& B = faces.rowB(around);
    openingArc(A.points, around, -kHalfPi, kHalfPi, cx, yc, r, D);
    openingArc(B.points, around, -kHalfPi, kHalfPi, cx, yc, r, d0);
    openingArc(A.normals, around, -kHalfPi, kHalfPi, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, around, 0.0f, vBottom, 0.0f, 0.0f);
    openingTexCoords(B.texCoords0, around, (D - d0) / um, vBottom, (D - d0) / um, 0.0f);
    if (!faces.reveal(1, kLoftPointNormals | (closed ? kLoftShadeEdge0 : 0), Vector3{})) return false;
  }

  if (!(tA > kTrimPresent) && !(d0 > kTrimPresent)) return true;
  // The ring: the upper half over the top, left to right; the lower half
  // under the bottom, right to left.
  Vector3 centre{cx, yc, 0.0f};
  transformPoint(centre, faces.placement());
  const Vector3 axis = wallFaceNormal(faces.placement());
  const Vector3 radial = wallDirection(faces.placement());
  if (!ringHalf(room, world::kTrimArchHorizontal, r, kPi, 0.0f, around, centre, axis, radial)) return false;
  return ringHalf(room, world::kTrimArchVertical, r, kTwoPi, kPi, around, centre, axis, radial);
}

}  // namespace geometry

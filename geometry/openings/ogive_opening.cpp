#include "geometry/openings/ogive_opening.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tapered_loft.h"
#include "geometry/openings/opening_faces.h"
#include "geometry/openings/opening_mouldings.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kPi = 3.1415927f;
constexpr float kThirdPi = 1.0471976f;
constexpr float kTwoThirdsPi = 2.0943952f;
// The springing rule's rise per width, as the jambs use it (not sin 60).
constexpr float kRise = 0.866f;

}  // namespace

bool buildOgiveOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  const float w = slotLength(span);
  const float W = opening.archWidth, H = opening.archHeight, D = opening.archDepth, B = opening.sill;
  const float P = opening.pieceHeight;
  const OpeningSegments seg = openingSegments(opening);
  const uint32_t nA = seg.halfRows, nB = seg.halfColumns, nAB = nA + nB;
  // Below 4 loft segments a tall opening would get no steps, and the wall
  // around the arch would be missing.
  uint32_t nS = std::min(opening.faceColumns >> 2, kPointRowEntries - 1);
  if (nS < 2 && (static_cast<double>(B + H) < 0.5 * static_cast<double>(P) || nS == 0)) nS = 2;
  const world::TrimDescription& head = opening.trims[world::kOpeningArchHorizontal];
  // Unset sizes (-1) are no trim: else R = W - 1 and the threshold starts in the room.
  const float T = trimLength(head.sizes[0]);
  const float E = std::min(trimLength(head.sizes[1]), D);
  const float yS = B + std::max(0.0f, H - kRise * W);
  const float xL = 0.5f * w - 0.5f * W, xR = 0.5f * w + 0.5f * W;
  const float xLo = xL - T, xRo = xR + T;
  const float R = W + T;
  const float dA = R > kOpeningEpsilon ? std::acos(0.5f * W / R) - kThirdPi : 0.0f;
  const float f = static_cast<float>(nA) * kThirdPi / static_cast<float>(nAB);
  const float aL = kPi - f - 0.5f * dA, aR = f + 0.5f * dA;
  const float apexL = kTwoThirdsPi - dA, apexR = kThirdPi + dA;
  const bool closed = opening.openBack == 0;
  const bool masonry = (room.plan.openingStyle & kWallsOfMasonry) != 0;
  const uint32_t e1 = opening.closedEdges & kClosedLeft, e2 = opening.closedEdges & kClosedRight;
  const uint32_t e4 = opening.closedEdges & kClosedBottom, e8 = opening.closedEdges & kClosedTop;
  const uint32_t lowE4 = B <= kOpeningEpsilon ? e4 : 0;

  OpeningFaces faces(room, placement, wallU, w, P, writer);
  if (!faces.ready()) return false;
  const float um = faces.uMeters(), vm = faces.vMeters();

  if (!masonry) {
    auto line = [](PointRow& row, uint32_t n, Vector3 p, Vector3 q) { openingLine(row.points, n, p, q); };
    // The outer arcs: the left one about the right springing point, and back.
    auto outerLeft = [&](PointRow& row, uint32_t n, float a0, float a1) {
      openingArc(row.points, n, a0, a1, xR, yS, R, 0.0f);
    };
    auto outerRight = [&](PointRow& row, uint32_t n, float a0, float a1) {
      openingArc(row.points, n, a0, a1, xL, yS, R, 0.0f);
    };
    // 1, 2: the slot's left edge to the trim's left side and its arc.
    line(faces.rowA(nA), nA, {0, 0, 0}, {0, 0.5f * P, 0});
    line(faces.rowB(nA), nA, {xLo, B, 0}, {xLo, yS, 0});
    if (!faces.face(false, nS, e1 | lowE4 | ((e1 || e4) ? kLoftShadeCorner0 : 0))) return false;
    line(faces.rowA(nA), nA, {0, 0.5f * P, 0}, {0, P, 0});
    outerLeft(faces.rowB(nA), nA, kPi, aL);
    if (!faces.face(false, nS, e1 | ((e1 || e8) ? kLoftShadeCorner2 : 0))) return false;
    // 3, 4: the arcs' upper parts to the slot's top edge, meeting at the apex.
    outerLeft(faces.rowA(nB), nB, aL, apexL);
    line(faces.rowB(nB), nB, {0, P, 0}, {0.5f * w, P, 0});
    if (!faces.face(true, nS, e8 | ((e1 || e8) ? kLoftShadeCorner2 : 0))) return false;
    outerRight(faces.rowA(nB), nB, apexR, aR);
    line(faces.rowB(nB), nB, {0.5f * w, P, 0}, {w, P, 0});
    if (!faces.face(true, nS, e8 | ((e2 || e8) ? kLoftShadeCorner3 : 0))) return false;
    // 5, 6: the right arc and side to the slot's right edge.
    outerRight(faces.rowA(nA), nA, 0.0f, aR);
    line(faces.rowB(nA), nA, {w, 0.5f * P, 0}, {w, P, 0});
    if (!faces.face(false, nS, e2 | ((e2 || e8) ? kLoftShadeCorner3 : 0))) return false;
    line(faces.rowA(nA), nA, {xRo, B, 0}, {xRo, yS, 0});
    line(faces.rowB(nA), nA, {w, 0, 0}, {w, 0.5f * P, 0});
    if (!faces.face(false, nS, e2 | lowE4 | ((e2 || e4) ? kLoftShadeCorner1 : 0))) return false;
    // 7: below the sill.
    if (B > kOpeningEpsilon) {
      line(faces.rowA(nS), nS, {0, 0, 0}, {xLo, B, 0});
      line(faces.rowB(nS), nS, {w, 0, 0}, {xRo, B, 0});
      if (!faces.face(false, 2 * nB, e4)) return false;
    }
  }

  // 8: the threshold, behind the trim's depth.
  if (!faces.threshold(xL, xR, B, E, D, 2 * nB, closed ? 0xb : 0x3)) return false;

  // 9, 10: the back panel of a blind opening, its texture shifted against the wall's.
  if (closed) {
    if (static_cast<double>(T) > 0.0001) faces.shiftMapping();
    if (!masonry) {
      openingLine(faces.rowA(nA).points, nA, {xL, B, D}, {xL, yS, D});
      openingLine(faces.rowB(nA).points, nA, {xR, B, D}, {xR, yS, D});
      if (!faces.backWall(false, 2, 0x7)) return false;
      // The fans close on the centre line: their arcs' last points are moved onto it.
      const Vector3 centre{0.5f * w, yS, D};
      PointRow& A = faces.rowA(nAB);
      openingArc(A.points, nAB, kPi, apexL, xR, yS, W, D);
      A.points[nAB].x = 0.5f * w;
      openingLine(faces.rowB(nAB).points, nAB, centre, centre);
      if (!faces.backWall(false, 1, kLoftShadeEdge0)) return false;
      openingLine(faces.rowA(nAB).points, nAB, centre, centre);
      PointRow& Bq = faces.rowB(nAB);
      openingArc(Bq.points, nAB, 0.0f, apexR, xL, yS, W, D);
      Bq.points[nAB].x = 0.5f * w;
      if (!faces.backWall(false, 1, kLoftShadeEdge1)) return false;
    }
  }

  // 11 to 14: the soffits under the arcs and the reveals below them.
  const float Lv = W * kThirdPi / vm, Jv = (yS - B) / vm, vApex = -W * dA / vm;
  const float uBack = 1.0f - D / um;
  {
    PointRow& A = faces.rowA(nAB);
    PointRow& Bq = faces.rowB(nAB);
    openingArc(A.points, nAB, kPi, apexL, xR, yS, W, E);
    openingArc(Bq.points, nAB, kPi, apexL, xR, yS, W, D);
    openingArc(A.normals, nAB, kPi, apexL, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, nAB, uBack, Lv, uBack, vApex);
    openingTexCoords(Bq.texCoords0, nAB, 1.0f, Lv, 1.0f, vApex);
    if (!faces.reveal(1, kLoftPointNormals | (closed ? kLoftShadeEdge1 : 0), Vector3{})) return false;
  }
  {
    PointRow& A = faces.rowA(nA);
    PointRow& Bq = faces.rowB(nA);
    openingLine(A.points, nA, {xL, B, E}, {xL, yS, E});
    openingLine(Bq.points, nA, {xL, B, D}, {xL, yS, D});
    openingTexCoords(A.texCoords0, nA, uBack, Lv + Jv, uBack, Lv);
    openingTexCoords(Bq.texCoords0, nA, 1.0f, Lv + Jv, 1.0f, Lv);
    if (!faces.reveal(1, kLoftShadeEdge2 | (closed ? kLoftShadeEdge1 : 0), Vector3{1, 0, 0})) return false;
  }
  {
    PointRow& A = faces.rowA(nAB);
    PointRow& Bq = faces.rowB(nAB);
    openingArc(A.points, nAB, 0.0f, apexR, xL, yS, W, D);
    openingArc(Bq.points, nAB, 0.0f, apexR, xL, yS, W, E);
    openingArc(A.normals, nAB, 0.0f, apexR, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, nAB, 0.0f, Lv, 0.0f, vApex);
    openingTexCoords(Bq.texCoords0, nAB, D / um, Lv, D / um, vApex);
    if (!faces.reveal(1, kLoftPointNormals | (closed ? kLoftShadeEdge0 : 0), Vector3{})) return false;
  }
  {
    PointRow& A = faces.rowA(nA);
    PointRow& Bq = faces.rowB(nA);
    openingLine(A.points, nA, {xR, B, D}, {xR, yS, D});
    openingLine(Bq.points, nA, {xR, B, E}, {xR, yS, E});
    openingTexCoords(A.texCoords0, nA, 0.0f, Lv + Jv, 0.0f, Lv);
    openingTexCoords(Bq.texCoords0, nA, D / um, Lv + Jv, D / um, Lv);
    if (!faces.reveal(1, kLoftShadeEdge2 | (closed ? kLoftShadeEdge0 : 0), Vector3{-1, 0, 0})) return false;
  }

  if (!(T > kTrimPresent) && !(E > kTrimPresent)) return true;
  buildOpeningJamb(room, opening, placement);  // a failed jamb does not stop the arch trim

  // The arch trim along both arcs, one texture repeat a step.
  RoomMoulding moulding;
  if (!roomMoulding(room, world::kTrimArchHorizontal, moulding)) return true;
  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;
  PointRowBuffer buffer;
  PointRow row = buffer.row(last);
  for (uint32_t k = 0; k <= last; ++k) {
    buffer.points[k] = Vector3{p.points[k].x, W + p.points[k].y, 0.0f};
    buffer.normals[k] = Vector3{p.normals[k].x, p.normals[k].y, 0.0f};
    buffer.texCoords0[k] = TexCoord3{0.0f, 1.0f - p.lengths[k], 0.0f};
  }
  buffer.texCoords0[1].u = static_cast<float>(nAB);
  buffer.colours[0] = surfaceTint(room);
  const Placement& m = faces.placement();
  const Vector3 axis = wallFaceNormal(m);
  const Vector3 radial = wallDirection(m);
  Vector3 right{xR, yS, 0.0f}, left{xL, yS, 0.0f};
  transformPoint(right, m);
  transformPoint(left, m);
  if (!revolveProfile(row, kPi, apexL, right, axis, radial, nAB, *moulding.writer)) return false;
  return revolveProfile(row, apexR, 0.0f, left, axis, radial, nAB, *moulding.writer);
}

}  // namespace geometry

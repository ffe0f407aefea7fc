#include "geometry/openings/barrel_opening.h"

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
constexpr float kHalfPi = 1.5707964f;

}  // namespace

bool buildBarrelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  const float L = slotLength(span);
  const float H = opening.pieceHeight;
  OpeningFaces faces(room, placement, wallU, L, H, writer);
  if (!faces.ready()) return false;

  const OpeningSegments seg = openingSegments(opening);
  const uint32_t r2 = seg.halfRows, c2 = seg.halfColumns, c4 = seg.quarterColumns;
  const uint32_t arch = r2 + c2;  // segments of a quarter circle
  const float w = opening.archWidth, h = opening.archHeight, D = opening.archDepth, sill = opening.sill;
  const world::TrimDescription& head = opening.trims[world::kOpeningArchHorizontal];
  const float tW = trimLength(head.sizes[0]);
  const float tD = std::min(trimLength(head.sizes[1]), D);
  const float cx = 0.5f * L;
  const float xl = cx - 0.5f * w, xr = cx + 0.5f * w;
  const float s = std::max(h - 0.5f * w, 0.0f) + sill;
  const float R = 0.5f * w + tW;
  const float split = kHalfPi * static_cast<float>(r2) / static_cast<float>(arch);
  const float thetaL = kPi - split, thetaR = split;
  const float uM = faces.uMeters(), vM = faces.vMeters();
  const float a = 0.5f * w * kHalfPi / vM;
  const bool blind = opening.openBack == 0;
  const bool masonry = (room.plan.openingStyle & kWallsOfMasonry) != 0;

  const uint32_t closed = opening.closedEdges;
  const uint32_t b1 = closed & kClosedLeft, b2 = closed & kClosedRight;
  const uint32_t b4 = closed & kClosedBottom, b8 = closed & kClosedTop;
  const uint32_t lowB4 = sill <= kOpeningEpsilon ? b4 : 0;

  if (!masonry) {
    auto line = [](PointRow& row, uint32_t n, Vector3 p, Vector3 q) { openingLine(row.points, n, p, q); };
    auto arc = [&](PointRow& row, uint32_t n, float a0, float a1) { openingArc(row.points, n, a0, a1, cx, s, R, 0); };
    // 1: the left edge's lower half to the left side of the surround.
    line(faces.rowA(r2), r2, {0, 0, 0}, {0, 0.5f * H, 0});
    line(faces.rowB(r2), r2, {xl - tW, sill, 0}, {xl - tW, s, 0});
    if (!faces.face(false, c4, b1 | lowB4 | ((b1 || b4) ? kLoftShadeCorner0 : 0))) return false;
    // 2: the left edge's upper half to the outer arc's side.
    line(faces.rowA(r2), r2, {0, 0.5f * H, 0}, {0, H, 0});
    arc(faces.rowB(r2), r2, kPi, thetaL);
    if (!faces.face(false, c4, b1 | ((b1 || b8) ? kLoftShadeCorner2 : 0))) return false;
    // 3, 4: the outer arc's top to the top edge, each half.
    arc(faces.rowA(c2), c2, thetaL, kHalfPi);
    line(faces.rowB(c2), c2, {0, H, 0}, {cx, H, 0});
    if (!faces.face(true, c4, b8 | ((b1 || b8) ? kLoftShadeCorner2 : 0))) return false;
    arc(faces.rowA(c2), c2, kHalfPi, thetaR);
    line(faces.rowB(c2), c2, {cx, H, 0}, {L, H, 0});
    if (!faces.face(true, c4, b8 | ((b2 || b8) ? kLoftShadeCorner3 : 0))) return false;
    // 5: the outer arc's right side to the right edge's upper half.
    arc(faces.rowA(r2), r2, 0.0f, thetaR);
    line(faces.rowB(r2), r2, {L, 0.5f * H, 0}, {L, H, 0});
    if (!faces.face(false, c4, b2 | ((b2 || b8) ? kLoftShadeCorner3 : 0))) return false;
    // 6: the right side of the surround to the right edge's lower half.
    line(faces.rowA(r2), r2, {xr + tW, sill, 0}, {xr + tW, s, 0});
    line(faces.rowB(r2), r2, {L, 0, 0}, {L, 0.5f * H, 0});
    if (!faces.face(false, c4, b2 | lowB4 | ((b2 || b4) ? kLoftShadeCorner1 : 0))) return false;
    // 7: below the sill.
    line(faces.rowA(c4), c4, {0, 0, 0}, {xl - tW, sill, 0});
    line(faces.rowB(c4), c4, {L, 0, 0}, {xr + tW, sill, 0});
    if (!faces.face(false, 2 * c2, b4)) return false;
  }

  // 8: the reveal's floor, behind the moulding's depth.
  {
    PointRow& A = faces.rowA(1);
    PointRow& B = faces.rowB(1);
    openingLine(A.points, 1, {xl, sill, tD}, {xl, sill, D});
    openingLine(B.points, 1, {xr, sill, tD}, {xr, sill, D});
    openingTexCoords(A.texCoords0, 1, 0.0f, (D - tD) / vM, 0.0f, 0.0f);
    openingTexCoords(B.texCoords0, 1, w / uM, (D - tD) / vM, w / uM, 0.0f);
    if (!faces.reveal(2 * c2, blind ? 0xB : 0x3, Vector3{0, 1, 0})) return false;
  }

  if (blind) {
    // The back wall's texture does not line up with the face's.
    if (tW > kTrimPresent) {
      faces.shiftMapping();
    }
    if (!masonry) {
      // 9: the back wall up to the spring; 10: the half disc above it.
      openingLine(faces.rowA(r2).points, r2, {xl, sill, D}, {xl, s, D});
      openingLine(faces.rowB(r2).points, r2, {xr, sill, D}, {xr, s, D});
      if (!faces.backWall(false, 2, 0x7)) return false;
      PointRow& A = faces.rowA(2 * arch);
      openingLine(A.points, 2 * arch, {cx, s, D}, {cx, s, D});
      openingArc(faces.rowB(2 * arch).points, 2 * arch, kPi, 0.0f, cx, s, 0.5f * w, D);
      if (!faces.backWall(true, 1, 0x8)) return false;
    }
  }

  // 11: the left soffit; 12: the left jamb's reveal; 13, 14: the right ones.
  const float uBack = 1.0f - D / uM;
  const uint32_t pointNormals = kLoftPointNormals;
  {
    PointRow& A = faces.rowA(arch);
    PointRow& B = faces.rowB(arch);
    openingArc(A.points, arch, kPi, kHalfPi, cx, s, 0.5f * w, tD);
    openingArc(B.points, arch, kPi, kHalfPi, cx, s, 0.5f * w, D);
    openingArc(A.normals, arch, kPi, kHalfPi, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, arch, uBack, a, uBack, 0.0f);
    openingTexCoords(B.texCoords0, arch, 1.0f, a, 1.0f, 0.0f);
    if (!faces.reveal(1, pointNormals | (blind ? 0x2 : 0), Vector3{})) return false;
  }
  const float vJamb = (s - sill) / vM + a;
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    openingLine(A.points, r2, {xl, sill, tD}, {xl, s, tD});
    openingLine(B.points, r2, {xl, sill, D}, {xl, s, D});
    openingTexCoords(A.texCoords0, r2, uBack, vJamb, uBack, a);
    openingTexCoords(B.texCoords0, r2, 1.0f, vJamb, 1.0f, a);
    if (!faces.reveal(1, blind ? 0x6 : 0x4, Vector3{1, 0, 0})) return false;
  }
  {
    PointRow& A = faces.rowA(arch);
    PointRow& B = faces.rowB(arch);
    openingArc(A.points, arch, 0.0f, kHalfPi, cx, s, 0.5f * w, D);
    openingArc(B.points, arch, 0.0f, kHalfPi, cx, s, 0.5f * w, tD);
    openingArc(A.normals, arch, 0.0f, kHalfPi, 0.0f, 0.0f, -1.0f, 0.0f);
    openingTexCoords(A.texCoords0, arch, 0.0f, a, 0.0f, 0.0f);
    openingTexCoords(B.texCoords0, arch, D / uM, a, D / uM, 0.0f);
    if (!faces.reveal(1, pointNormals | (blind ? 0x1 : 0), Vector3{})) return false;
  }
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    openingLine(A.points, r2, {xr, sill, D}, {xr, s, D});
    openingLine(B.points, r2, {xr, sill, tD}, {xr, s, tD});
    openingTexCoords(A.texCoords0, r2, 0.0f, vJamb, 0.0f, a);
    openingTexCoords(B.texCoords0, r2, D / uM, vJamb, D / uM, a);
    if (!faces.reveal(1, blind ? 0x5 : 0x4, Vector3{-1, 0, 0})) return false;
  }

  if (!(tW > kTrimPresent) && !(tD > kTrimPresent)) return true;
  buildOpeningJamb(room, opening, placement);  // a failed jamb does not stop the head

  // The head moulding: the profile swept over the arch from the left spring
  // to the right, its x out of the wall into the room.
  RoomMoulding moulding;
  if (!roomMoulding(room, world::kTrimArchHorizontal, moulding)) return true;
  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;
  const uint32_t steps = 2 * arch;
  PointRowBuffer buffer;
  PointRow row = buffer.row(last);
  for (uint32_t k = 0; k <= last; ++k) {
    buffer.points[k] = Vector3{p.points[k].x, 0.5f * w + p.points[k].y, 0.0f};
    buffer.normals[k] = Vector3{p.normals[k].x, p.normals[k].y, 0.0f};
    buffer.texCoords0[k] = TexCoord3{0.0f, 1.0f - p.lengths[k], 0.0f};
  }
  // The sweep takes u's rate from the first two entries: one repeat a step.
  buffer.texCoords0[1].u = static_cast<float>(steps);
  buffer.colours[0] = surfaceTint(room);
  Vector3 centre{cx, s, 0.0f};
  transformPoint(centre, faces.placement());
  const Vector3 out = wallFaceNormal(faces.placement());
  const Vector3 along = wallDirection(faces.placement());
  return revolveProfile(row, kPi, 0.0f, centre, out, along, steps, *moulding.writer);
}

}  // namespace geometry

/*
 * Builds a flat-headed opening piece by piece, lofting between pairs of point rows. OpeningFaces
 * holds the rows, the mapping and the writer that the wall pieces share: each step fills rowA and
 * rowB in slot space (x along the slot, y up, z into the wall), then calls face, backWall or
 * reveal to emit them. The wall faces come first, then the inner surfaces, then jambs and beam. A
 * refused face or beam ends the build with false, and earlier pieces are not taken back here.
 */
#include "geometry/openings/lintel_opening.h"

#include <algorithm>
#include <cmath>

#include "core/scalar_math.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/openings/opening_faces.h"
#include "geometry/openings/opening_mouldings.h"
#include "geometry/openings/opening_strips.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr uint32_t kBeamFlags = 0x3000000c;

}  // namespace

bool buildLintelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  const float w = slotLength(span);
  const float W = opening.archWidth, H = opening.archHeight, D = opening.archDepth, B = opening.sill;
  const float P = opening.pieceHeight;
  const world::TrimDescription& side = opening.trims[world::kOpeningArchVertical];
  // Unset sizes (-1) are no trim: a negative band would overlap the opening.
  const float t0 = trimLength(side.sizes[0]);
  // The frame's depth is held to D, so d below can't go negative and the reveals never start
  // behind the back. Without a band width, t1 and t2 drop to 0 as well.
  const float t1 = t0 < kOpeningEpsilon ? 0.0f : std::min(trimLength(side.sizes[1]), D);
  const float t2 = t0 < kOpeningEpsilon ? 0.0f : trimLength(side.sizes[2]);
  const float xL = 0.5f * w - 0.5f * W, xR = 0.5f * w + 0.5f * W;
  const float xLo = xL - t0, xRo = xR + t0;
  // Height at which the side faces split in two. With B = 0, H = 2 and W = 1 it is 1.5; an opening
  // at least twice as wide as high splits at the sill.
  const float ys = B + std::max(0.0f, H - 0.5f * W);
  // Leaves 1.25 band widths free over the head, the same factor as the beam's height: t0 = 0.2
  // over a head at 2 gives 2.25.
  const float yTop = B + H + 1.25f * t0;
  const float d = D - t1;
  const OpeningSegments seg = openingSegments(opening);
  const uint32_t nA = seg.halfRows, nB = seg.halfColumns, nC = seg.quarterColumns;
  const bool closed = opening.openBack == 0;
  const bool masonry = (room.plan.openingStyle & kWallsOfMasonry) != 0;
  const uint32_t e1 = opening.closedEdges & kClosedLeft, e2 = opening.closedEdges & kClosedRight;
  const uint32_t e4 = opening.closedEdges & kClosedBottom, e8 = opening.closedEdges & kClosedTop;
  // The faces beside the opening have a level lower edge only when the sill is at 0. With a raised
  // sill that edge slopes up to B, and the face below the sill carries e4 instead.
  const uint32_t lowE4 = B <= kOpeningEpsilon ? e4 : 0;

  OpeningFaces faces(room, placement, wallU, w, P, writer);
  if (!faces.ready()) return false;
  const float um = faces.uMeters(), vm = faces.vMeters();

  // Masonry rooms get no wall faces here and no back face further down, but still get threshold,
  // soffit, reveals and trim.
  if (!masonry) {
    auto line = [](PointRow& row, uint32_t n, Vector3 p, Vector3 q) { openingLine(row.points, n, p, q); };
    // 1, 2: the slot's left edge to the band's left side, split at ys.
    line(faces.rowA(nA), nA, {0, 0, 0}, {0, 0.5f * P, 0});
    line(faces.rowB(nA), nA, {xLo, B, 0}, {xLo, ys, 0});
    if (!faces.face(false, nC, e1 | lowE4 | ((e4 || e1) ? kLoftShadeCorner0 : 0))) return false;
    line(faces.rowA(nA), nA, {0, 0.5f * P, 0}, {0, P, 0});
    line(faces.rowB(nA), nA, {xLo, ys, 0}, {xLo, yTop, 0});
    if (!faces.face(false, nC, e1 | ((e1 || e8) ? kLoftShadeCorner2 : 0))) return false;
    // 3: above the band to the slot's top edge.
    line(faces.rowA(2 * nB), 2 * nB, {xLo, yTop, 0}, {xRo, yTop, 0});
    line(faces.rowB(2 * nB), 2 * nB, {0, P, 0}, {w, P, 0});
    if (!faces.face(true, nC, e8 | (e1 ? kLoftShadeCorner2 : 0) | (e2 ? kLoftShadeCorner3 : 0))) return false;
    // 4, 5: the band's right side to the slot's right edge.
    line(faces.rowA(nA), nA, {xRo, ys, 0}, {xRo, yTop, 0});
    line(faces.rowB(nA), nA, {w, 0.5f * P, 0}, {w, P, 0});
    if (!faces.face(false, nC, e2 | ((e2 || e8) ? kLoftShadeCorner3 : 0))) return false;
    line(faces.rowA(nA), nA, {xRo, B, 0}, {xRo, ys, 0});
    line(faces.rowB(nA), nA, {w, 0, 0}, {w, 0.5f * P, 0});
    if (!faces.face(false, nC, e2 | lowE4 | ((e4 || e2) ? kLoftShadeCorner1 : 0))) return false;
    // 6: below the sill.
    if (B > kOpeningEpsilon) {
      line(faces.rowA(nC), nC, {0, 0, 0}, {xLo, B, 0});
      line(faces.rowB(nC), nC, {w, 0, 0}, {xRo, B, 0});
      if (!faces.face(false, 2 * nB, e4)) return false;
    }
  }

  // 7: the threshold, from behind the frame's depth to the back.
  if (!faces.threshold(xL, xR, B, t1, D, 2 * nB, closed ? 0xb : 0x3)) return false;
  // 8: the back face of a blind opening, its texture shifted against the wall's.
  if (closed) {
    if (t0 > kTrimPresent) faces.shiftMapping();
    if (!masonry) {
      openingLine(faces.rowA(nA).points, nA, {xL, B, D}, {xL, B + H, D});
      openingLine(faces.rowB(nA).points, nA, {xR, B, D}, {xR, B + H, D});
      if (!faces.backWall(false, nB, 0xf)) return false;
    }
  }
  // 9: the soffit, unless the opening is as high as the panel.
  if (!core::floatsNearlyEqual(H, P)) {
    drawDirtCell(faces.texture());
    PointRow& A = faces.rowA(1);
    PointRow& Bq = faces.rowB(1);
    openingLine(A.points, 1, {xL, B + H, D}, {xL, B + H, t1});
    openingLine(Bq.points, 1, {xR, B + H, D}, {xR, B + H, t1});
    // v falls from d / vm at the back to 0 at the frame, and u runs from 0 to W / um across: W =
    // 1.5 with um = 3 covers half a repeat.
    openingTexCoords(A.texCoords0, 1, 0.0f, d / vm, 0.0f, 0.0f);
    openingTexCoords(Bq.texCoords0, 1, W / um, d / vm, W / um, 0.0f);
    if (!faces.reveal(2 * nB, closed ? 0x7 : 0x3, Vector3{0, -1, 0})) return false;
  }
  // 10, 11: the reveals, v from H / vm at the foot to 0 at the top.
  {
    drawDirtCell(faces.texture());
    PointRow& A = faces.rowA(nA);
    PointRow& Bq = faces.rowB(nA);
    openingLine(A.points, nA, {xL, B, t1}, {xL, B + H, t1});
    openingLine(Bq.points, nA, {xL, B, D}, {xL, B + H, D});
    openingTexCoords(A.texCoords0, nA, 1.0f - d / um, H / vm, 1.0f - d / um, 0.0f);
    openingTexCoords(Bq.texCoords0, nA, 1.0f, H / vm, 1.0f, 0.0f);
    if (!faces.reveal(1, closed ? 0xe : 0xc, Vector3{1, 0, 0})) return false;
  }
  {
    drawDirtCell(faces.texture());
    PointRow& A = faces.rowA(nA);
    PointRow& Bq = faces.rowB(nA);
    // Mirrors the left reveal: the back row now comes first and the normal is reversed, so this
    // side faces into the opening too.
    openingLine(A.points, nA, {xR, B, D}, {xR, B + H, D});
    openingLine(Bq.points, nA, {xR, B, t1}, {xR, B + H, t1});
    openingTexCoords(A.texCoords0, nA, 0.0f, H / vm, 0.0f, 0.0f);
    openingTexCoords(Bq.texCoords0, nA, d / um, H / vm, d / um, 0.0f);
    if (!faces.reveal(1, closed ? 0xd : 0xc, Vector3{-1, 0, 0})) return false;
  }

  if (!(t0 > kTrimPresent) && !(t1 > kTrimPresent)) return true;
  buildOpeningJamb(room, opening, placement);  // a failed jamb does not stop the beam

  // The beam: the profile 1.25 x as high, standing 1.25 x out of the wall
  // (1.05 x behind it), across the band and 1.25 t2 beyond each side.
  RoomMoulding moulding;
  // A missing moulding is no failure: the opening stands without its beam.
  if (!roomMoulding(room, world::kTrimArchHorizontal, moulding)) return true;
  const TrimProfile& p = moulding.profile;
  const uint32_t last = p.count - 1;
  // Whole texture repeats along the beam, at least one: W = 2.6 gives 3 and W = 0.3 gives 1.
  const float U = std::max(1.0f, std::floor(W + 0.5f));
  PointRowBuffer bufferA, bufferB;
  PointRow a = bufferA.row(last, true), b = bufferB.row(last, true);
  for (uint32_t i = 0; i <= last; ++i) {
    const Vector3& q = p.points[i];
    const float f = q.x > 0.0f ? 1.25f : 1.05f;
    const float y = B + H + 1.25f * q.y;
    a.points[i] = Vector3{xLo - 1.25f * t2, y, -f * q.x};
    b.points[i] = Vector3{xRo + 1.25f * t2, y, -f * q.x};
    // Profile x points out of the wall, which is -z in slot space, so the normal's x changes sign
    // as the point's does.
    a.normals[i] = b.normals[i] = Vector3{0.0f, p.normals[i].y, -p.normals[i].x};
    a.texCoords0[i] = TexCoord3{0.0f, 1.0f - p.lengths[i], 0.0f};
    b.texCoords0[i] = TexCoord3{U, 1.0f - p.lengths[i], 0.0f};
  }
  const DirtCell dirt = drawDirtCell(faces.texture());
  openingTexCoords(a.texCoords1, last, dirt.uB, dirt.vB, dirt.uA, dirt.vB);
  openingTexCoords(b.texCoords1, last, dirt.uA, dirt.vA, dirt.uB, dirt.vA);
  const Placement& m = faces.placement();
  transformRow(a, m);
  transformRow(b, m);
  bufferA.tangent = bufferB.tangent = wallDirection(m);
  prepareOpeningStrips(room, a, b);
  // The beam goes into the moulding's own writer, not the one passed in, and without surface
  // noise. Unlike the jambs, its failure is reported.
  return loftProfiles(a, b, kBeamFlags, 0.0f, nB, *moulding.writer);
}

}  // namespace geometry

/*
 * Builds a bevelled opening as a series of lofted patches: the wall face around it, the reveal,
 * the back wall if it is blind, then the jambs and mouldings. Each patch up to the jambs writes
 * its two edges into the rows shared through the OpeningFaces object and is lofted at once, before
 * the next patch overwrites them. The mouldings use their own row buffers and go to the writer
 * that roomMoulding supplies. A refused loft ends the build with false, while a missing moulding
 * profile is skipped.
 */
#include "geometry/openings/bevel_opening.h"

#include <algorithm>
#include <cmath>

#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/openings/opening_faces.h"
#include "geometry/openings/opening_mouldings.h"
#include "geometry/openings/opening_strips.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr uint32_t kSideMouldingFlags = 0x3000000D;
constexpr uint32_t kHeadMouldingFlags = 0x3000000C;

// A zero-length input gives a zero vector, which avoids dividing by zero when the clear width is
// 0.
Vector3 unit(float x, float y) {
  const float length = std::sqrt(x * x + y * y);
  return length > 0.0f ? Vector3{x / length, y / length, 0.0f} : Vector3{0.0f, 0.0f, 0.0f};
}

}  // namespace

bool buildBevelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  // Patches are set out in the opening's own space: x runs along the wall from 0 to L, y up from 0
  // to H, and z from 0 at the wall face to D at the back.
  const float L = slotLength(span);
  const float H = opening.pieceHeight;
  OpeningFaces faces(room, placement, wallU, L, H, writer);
  if (!faces.ready()) return false;

  const OpeningSegments seg = openingSegments(opening);
  // Patches that meet use the same counts: r2 segments up each side and each bevel, 2 * c2 across
  // the head, floor and soffit. Changing one alone would leave their edge points unmatched.
  const uint32_t r2 = seg.halfRows, c2 = seg.halfColumns, c = seg.bevelColumns;
  const float w = opening.archWidth, h = opening.archHeight, D = opening.archDepth, sill = opening.sill;
  const world::TrimDescription& side = opening.trims[world::kOpeningArchVertical];
  const float vW = trimLength(side.sizes[0]);
  // Capped at D so that the floor's texture length D - vD cannot go negative.
  const float vD = std::min(trimLength(side.sizes[1]), D);
  const float vT = side.sizes[2];  // the side mouldings' texture v reads it as it stands
  const float overhang = vW + 1.25f * trimLength(vT);
  const float cx = 0.5f * L;
  const float xl = cx - 0.5f * w, xr = cx + 0.5f * w;
  // The spring lies half the width below the top, but not below the sill. With w = 2, h = 3 and
  // sill = 0, s is 2 and t is 3; with h under 1, s stays at the sill and t is 1.
  const float s = std::max(h - 0.5f * w, 0.0f) + sill;
  const float t = s + 0.5f * w;
  // Each bevel runs 0.2 w inwards while rising 0.5 w: for w = 2 that is 0.4 across and 1 up,
  // leaving a head 1.2 wide.
  const float hl = cx - 0.3f * w, hr = cx + 0.3f * w;
  const float uM = faces.uMeters(), vM = faces.vMeters();
  const bool blind = opening.openBack == 0;
  // Masonry walls skip only the front patches; the reveal, back wall and mouldings are still
  // built.
  const bool masonry = (room.plan.openingStyle & kWallsOfMasonry) != 0;

  const uint32_t closed = opening.closedEdges;
  const uint32_t b1 = closed & kClosedLeft, b2 = closed & kClosedRight;
  const uint32_t b4 = closed & kClosedBottom, b8 = closed & kClosedTop;
  const bool lowSill = sill <= kOpeningEpsilon;
  // The side patches touch the piece's bottom edge only when the sill is at floor level. With a
  // raised sill, the patch below it carries that edge's flag instead.
  const uint32_t lowB4 = lowSill ? b4 : 0;

  auto line = [](PointRow& row, Vector3 p, Vector3 q) { openingLine(row.points, row.last, p, q); };
  if (!masonry) {
    // 1, 2: the left edge to the left side and bevel, set out by the side moulding's width.
    line(faces.rowA(r2), {0, 0, 0}, {0, 0.5f * H, 0});
    line(faces.rowB(r2), {xl - vW, sill, 0}, {xl - vW, s, 0});
    // The corner is shaded when either of the two edges meeting there is closed.
    if (!faces.face(false, c, b1 | lowB4 | ((b1 || b4) ? kLoftShadeCorner0 : 0))) return false;
    line(faces.rowA(r2), {0, 0.5f * H, 0}, {0, H, 0});
    line(faces.rowB(r2), {xl - vW, s, 0}, {hl, sill + h + vW, 0});
    if (!faces.face(false, c, b1 | ((b1 || b8) ? kLoftShadeCorner2 : 0))) return false;
    // 3: the head to the top edge.
    line(faces.rowA(2 * c2), {hl, t, 0}, {hr, t, 0});
    line(faces.rowB(2 * c2), {0, H, 0}, {L, H, 0});
    // This is the one front patch whose rows lie bottom and top instead of left and right. That
    // pairing turns the other way round, hence the first argument of true.
    if (!faces.face(true, c, b8 | (b1 ? kLoftShadeCorner2 : 0) | (b2 ? kLoftShadeCorner3 : 0))) return false;
    // 4, 5: the right bevel and side to the right edge.
    line(faces.rowA(r2), {xr, s, 0}, {hr, t, 0});
    line(faces.rowB(r2), {L, 0.5f * H, 0}, {L, H, 0});
    if (!faces.face(false, c, b2 | ((b2 || b8) ? kLoftShadeCorner3 : 0))) return false;
    line(faces.rowA(r2), {xr, sill, 0}, {xr, s, 0});
    line(faces.rowB(r2), {L, 0, 0}, {L, 0.5f * H, 0});
    if (!faces.face(false, c, b2 | lowB4 | ((b2 || b4) ? kLoftShadeCorner1 : 0))) return false;
    // 6: below the sill.
    if (!lowSill) {
      // With the sill at floor level both rows would lie on y = 0 and the patch would have no
      // area.
      line(faces.rowA(c), {0, 0, 0}, {xl, sill, 0});
      line(faces.rowB(c), {L, 0, 0}, {xr, sill, 0});
      if (!faces.face(false, 2 * c2, b4)) return false;
    }
  }

  // 7: the reveal's floor.
  {
    PointRow& A = faces.rowA(1);
    PointRow& B = faces.rowB(1);
    line(A, {xl, sill, 0}, {xl, sill, D});
    line(B, {xr, sill, 0}, {xr, sill, D});
    openingTexCoords(A.texCoords0, 1, 0.0f, (D - vD) / vM, 0.0f, 0.0f);
    openingTexCoords(B.texCoords0, 1, w / uM, (D - vD) / vM, w / uM, 0.0f);
    // A blind opening adds the bit 0x8, here for the row ends at depth D, where the floor meets
    // the back wall.
    if (!faces.reveal(2 * c2, blind ? 0xB : 0x3, Vector3{0, 1, 0})) return false;
  }

  if (blind) {
    // The back wall's texture does not line up with the face's.
    if (D > kTrimPresent) {
      // Done after the front patches, so they are lofted with the unshifted mapping.
      faces.shiftMapping();
    }
    // 8, 9: the back wall up to the spring and up the bevels to the head.
    line(faces.rowA(r2), {xl, sill, D}, {xl, s, D});
    line(faces.rowB(r2), {xr, sill, D}, {xr, s, D});
    if (!faces.backWall(false, 2 * c2, 0x7)) return false;
    line(faces.rowA(r2), {xl, s, D}, {hl, t, D});
    line(faces.rowB(r2), {xr, s, D}, {hr, t, D});
    if (!faces.backWall(false, 2 * c2, 0xB)) return false;
  }

  // 10: the head soffit.
  {
    PointRow& A = faces.rowA(1);
    PointRow& B = faces.rowB(1);
    line(A, {hl, t, D}, {hl, t, 0});
    line(B, {hr, t, D}, {hr, t, 0});
    openingTexCoords(A.texCoords0, 1, 0.0f, D / vM, 0.0f, 0.0f);
    openingTexCoords(B.texCoords0, 1, 0.6f * w / uM, D / vM, 0.6f * w / uM, 0.0f);
    if (!faces.reveal(2 * c2, 0xF, Vector3{0, -1, 0})) return false;
  }
  // 11, 12: the left bevel's soffit and the left jamb's reveal; 13, 14: the right ones.
  const float uBack = 1.0f - D / uM;
  // On the jambs v is measured down from the piece's top: with H = 4, sill = 0, s = 2 and vM = 2
  // it goes from 2 at the sill to 1 at the spring.
  const float vJambLow = (H - sill) / vM, vJambHigh = (H - s) / vM;
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    line(A, {xl, s, 0}, {hl, t, 0});
    line(B, {xl, s, D}, {hl, t, D});
    openingTexCoords(A.texCoords0, r2, uBack, -s / vM, uBack, -t / vM);
    openingTexCoords(B.texCoords0, r2, 1.0f, -s / vM, 1.0f, -t / vM);
    // The normal is perpendicular to the bevel and points down into the opening: (0.2 w, 0.5 w)
    // dot (0.5 w, -0.2 w) is 0.
    if (!faces.reveal(1, blind ? 0xA : 0x8, unit(0.5f * w, -0.2f * w))) return false;
  }
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    line(A, {xl, sill, 0}, {xl, s, 0});
    line(B, {xl, sill, D}, {xl, s, D});
    openingTexCoords(A.texCoords0, r2, uBack, vJambLow, uBack, vJambHigh);
    openingTexCoords(B.texCoords0, r2, 1.0f, vJambLow, 1.0f, vJambHigh);
    if (!faces.reveal(1, blind ? 0x6 : 0x4, Vector3{1, 0, 0})) return false;
  }
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    // On the right side row A is the back edge and row B the front, the reverse of the left. The
    // swap keeps both sides facing into the opening.
    line(A, {xr, s, D}, {hr, t, D});
    line(B, {xr, s, 0}, {hr, t, 0});
    openingTexCoords(A.texCoords0, r2, 0.0f, -s / vM, 0.0f, -t / vM);
    openingTexCoords(B.texCoords0, r2, D / uM, -s / vM, D / uM, -t / vM);
    if (!faces.reveal(1, blind ? 0x9 : 0x8, unit(-0.5f * w, -0.2f * w))) return false;
  }
  {
    PointRow& A = faces.rowA(r2);
    PointRow& B = faces.rowB(r2);
    line(A, {xr, sill, D}, {xr, s, D});
    line(B, {xr, sill, 0}, {xr, s, 0});
    openingTexCoords(A.texCoords0, r2, 0.0f, vJambLow, 0.0f, vJambHigh);
    openingTexCoords(B.texCoords0, r2, D / uM, vJambLow, D / uM, vJambHigh);
    if (!faces.reveal(1, blind ? 0x5 : 0x4, Vector3{-1, 0, 0})) return false;
  }

  // Without a side moulding width or depth the opening is complete here, and the jambs and head
  // moulding are left out too.
  if (!(vW > kTrimPresent) && !(vD > kTrimPresent)) return true;
  buildOpeningJamb(room, opening, placement);  // a failed jamb does not stop the mouldings

  const Placement& m = faces.placement();
  // The side mouldings: the archvertical profile up the full clear height.
  RoomMoulding sides;
  // A missing side profile does not stop the head moulding, which is looked up separately.
  if (roomMoulding(room, world::kTrimArchVertical, sides)) {
    const TrimProfile& p = sides.profile;
    const uint32_t last = p.count - 1;
    // Two texture repeats per unit of height, rounded, with at least one: h = 2.3 gives 5 and h =
    // 0.2 gives 1.
    const float repeats = std::max(1.0f, std::floor(2.0f * h + 0.5f));
    for (int k0 = 0; k0 < 2; ++k0) {
      const bool left = k0 == 0;
      PointRowBuffer bufferA, bufferB;
      PointRow A = bufferA.row(last, true), B = bufferB.row(last, true);
      sideMouldingRows(p, left, xl, xr, sill, sill + h, A, B);
      for (uint32_t i = 0; i <= last; ++i) {
        // A row entry need not be the profile entry of the same number, so the length is read
        // through k. The left side also mirrors u.
        const uint32_t k = sideProfileIndex(left, i, last);
        const float u = left ? 1.0f - p.lengths[k] : p.lengths[k];
        A.texCoords0[i] = TexCoord3{u, repeats, 0.0f};
        B.texCoords0[i] = TexCoord3{u, -2.0f * vT, 0.0f};
      }
      transformRow(A, m);
      transformRow(B, m);
      bufferA.tangent = bufferB.tangent = wallDirection(m);
      drawDirtCell(faces.texture());  // its corners are not used
      openingTexCoords(A.texCoords1, last, 0.0f, 1.0f, 1.0f, 1.0f);
      openingTexCoords(B.texCoords1, last, 0.0f, 0.0f, 1.0f, 0.0f);
      prepareOpeningStrips(room, A, B);
      if (!loftProfiles(A, B, kSideMouldingFlags, 0.0f, r2, *sides.writer)) return false;
    }
  }

  // The head moulding: the archhorizontal profile straight across the top,
  // overhanging the side mouldings.
  RoomMoulding head;
  if (!roomMoulding(room, world::kTrimArchHorizontal, head)) return true;
  const TrimProfile& p = head.profile;
  const uint32_t last = p.count - 1;
  // One repeat per unit of width, rounded, with at least one: w = 1.4 gives 1 and so does w = 0.3.
  const float repeats = std::max(1.0f, std::floor(w + 0.5f));
  const float xa = xl - overhang, xb = xr + overhang;
  PointRowBuffer bufferA, bufferB;
  PointRow A = bufferA.row(last, true), B = bufferB.row(last, true);
  for (uint32_t k = 0; k <= last; ++k) {
    const Vector3& q = p.points[k];
    // Profile x becomes depth with its sign turned, so positive x stands out in front of the face.
    // It is enlarged more than the part behind: x = 0.1 gives z = -0.125, x = -0.1 gives z =
    // 0.105.
    const float f = q.x > 0.0f ? 1.25f : 1.05f;
    const float y = sill + h + 1.25f * q.y;
    A.points[k] = Vector3{xa, y, -f * q.x};
    B.points[k] = Vector3{xb, y, -f * q.x};
    // Normals take the same turn as the points, profile x to -z. Both ends share them because the
    // moulding runs straight.
    A.normals[k] = B.normals[k] = Vector3{0.0f, p.normals[k].y, -p.normals[k].x};
    A.texCoords0[k] = TexCoord3{0.0f, 1.0f - p.lengths[k], 0.0f};
    B.texCoords0[k] = TexCoord3{repeats, 1.0f - p.lengths[k], 0.0f};
  }
  transformRow(A, m);
  transformRow(B, m);
  bufferA.tangent = bufferB.tangent = wallDirection(m);
  const DirtCell dirt = drawDirtCell(faces.texture());
  openingTexCoords(A.texCoords1, last, dirt.uB, dirt.vB, dirt.uA, dirt.vA);
  openingTexCoords(B.texCoords1, last, dirt.uA, dirt.vB, dirt.uB, dirt.vA);
  prepareOpeningStrips(room, A, B);
  return loftProfiles(A, B, kHeadMouldingFlags, 0.0f, c2, *head.writer);
}

}  // namespace geometry

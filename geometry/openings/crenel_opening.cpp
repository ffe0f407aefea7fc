/*
 * Builds the gap in a crenellated wall top, either from lofted patches or by copying a model's
 * mesh. buildCrenelOpening chooses by the opening's model number. The lofted form fills the shared
 * rows of an OpeningFaces object and lofts each patch before the next reuses them. The model form
 * stretches the mesh to the slot and appends its vertices, then its indices shifted past those
 * already pending. Either form answers false at the first step that fails.
 */
#include "geometry/openings/crenel_opening.h"

#include <cmath>

#include "core/colour.h"
#include "core/log.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/openings/opening_faces.h"
#include "geometry/openings/prop_mesh.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kSill = 1.0f;
constexpr float kDepth = 1.5f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPieceHeight = 2.0f;

}  // namespace

bool buildCrenelOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                        const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  // Model -1 selects the lofted form below; any other number goes to the mesh, which does not use
  // wallU.
  if (opening.crenellationModel != -1) return buildCrenelPieces(room, opening, placement, span, wallU, writer);
  const float w = slotLength(span);
  OpeningFaces faces(room, placement, wallU, w, opening.pieceHeight, writer);
  if (!faces.ready()) return false;

  const OpeningSegments seg = openingSegments(opening);
  const uint32_t nV = seg.halfRows, nL = seg.halfColumns, nS = seg.quarterColumns;
  const float W = opening.archWidth;
  // The gap is centred in the slot: w = 4 and W = 1 put its sides at 1.5 and 2.5.
  const float xL = 0.5f * w - 0.5f * W, xR = 0.5f * w + 0.5f * W;
  // The wall beside the gap ends at this height, which comes from archHeight and not from
  // pieceHeight.
  const float top = opening.archHeight + kSill;
  const float uM = faces.uMeters(), vM = faces.vMeters();
  const uint32_t e1 = opening.closedEdges & kClosedLeft, e2 = opening.closedEdges & kClosedRight;
  const uint32_t e4 = opening.closedEdges & kClosedBottom;
  // A corner is shaded when the bottom or the side edge meeting there is closed. Both patches that
  // touch it get the same bit, so their shading agrees.
  const uint32_t corner0 = (e4 || e1) ? kLoftShadeCorner0 : 0;
  const uint32_t corner1 = (e4 || e2) ? kLoftShadeCorner1 : 0;

  // 1, 2: the wall beside the gap; 3: the trapezoid below its sill.
  openingLine(faces.rowA(nV).points, nV, {0, 0, 0}, {0, top, 0});
  openingLine(faces.rowB(nV).points, nV, {xL, kSill, 0}, {xL, top, 0});
  if (!faces.face(false, nS, e1 | corner0)) return false;
  openingLine(faces.rowA(nV).points, nV, {xR, kSill, 0}, {xR, top, 0});
  openingLine(faces.rowB(nV).points, nV, {w, 0, 0}, {w, top, 0});
  if (!faces.face(false, nS, e2 | corner1)) return false;
  // The slanted edges from the bottom corners to the sill are shared with patches 1 and 2, which
  // take nS steps across, so these rows need nS segments too.
  openingLine(faces.rowA(nS).points, nS, {0, 0, 0}, {xL, kSill, 0});
  openingLine(faces.rowB(nS).points, nS, {w, 0, 0}, {xR, kSill, 0});
  if (!faces.face(false, 2 * nL, e4 | corner0 | corner1)) return false;

  // 4: the sill, v from the front to the back.
  if (!faces.threshold(xL, xR, kSill, 0.0f, kDepth, 2 * nL, kLoftShadeEdge0 | kLoftShadeEdge1)) return false;
  // 5, 6: the jambs, v from the sill to the top.
  const float vSill = (opening.archHeight + kHalfPi) / vM, vTop = kHalfPi / vM;
  {
    PointRow& A = faces.rowA(nV);
    PointRow& B = faces.rowB(nV);
    openingLine(A.points, nV, {xL, kSill, 0}, {xL, top, 0});
    openingLine(B.points, nV, {xL, kSill, kDepth}, {xL, top, kDepth});
    // v drops by archHeight / vM from sill to top; the kHalfPi in both ends only shifts it. With
    // archHeight 1 and vM 2 it goes from about 1.285 to 0.785.
    openingTexCoords(A.texCoords0, nV, 1.0f - kDepth / uM, vSill, 1.0f - kDepth / uM, vTop);
    openingTexCoords(B.texCoords0, nV, 1.0f, vSill, 1.0f, vTop);
    if (!faces.reveal(1, kLoftShadeEdge2, Vector3{1, 0, 0})) return false;
  }
  PointRow& A = faces.rowA(nV);
  PointRow& B = faces.rowB(nV);
  // Rows are swapped against the left jamb, back edge first, so that this one faces the gap from
  // the other side.
  openingLine(A.points, nV, {xR, kSill, kDepth}, {xR, top, kDepth});
  openingLine(B.points, nV, {xR, kSill, 0}, {xR, top, 0});
  openingTexCoords(A.texCoords0, nV, 0.0f, vSill, 0.0f, vTop);
  openingTexCoords(B.texCoords0, nV, kDepth / uM, vSill, kDepth / uM, vTop);
  return faces.reveal(1, kLoftShadeEdge2, Vector3{-1, 0, 0});
}

bool buildCrenelPieces(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                       const core::Vector3& span, float, render::VertexBatchWriter& writer) {
  PropMesh mesh;
  if (!readPropMesh(opening.crenellationModel, mesh)) {
    // Either the model or its name may be absent, so the log falls back to a fixed text.
    const char16_t* name = mesh.model && mesh.model->name ? mesh.model->name : u"(none)";
    core::gLog().logWrite(u"crenel model %d (%s) has no mesh: wall top not built", opening.crenellationModel, name);
    return false;
  }

  const float w = slotLength(span);
  const core::Color4 tint = surfaceTint(room);
  const uint32_t colour = core::packColour(tint.r, tint.g, tint.b, tint.a);
  render::TextureRecord* texture = wallMaterial(room);
  if (!texture) return false;
  const float uM = render::textureUMeters(texture), vM = render::textureVMeters(texture);
  drawDirtCell(texture);  // unused, but the procedural crenel draws one too

  // Space for the whole mesh is checked before the first append, so a mesh that does not fit adds
  // nothing.
  if (!writerHolds(writer, mesh.vertexCount, mesh.indexCount)) return false;
  const uint32_t base = writer.pendingVertices;

  const Placement& m = asPlacement(placement);
  // The extra 0.03 widens the piece slightly past its slot: a model 2 wide in a slot of 4 gets
  // scale 2.03 and ends at 4.06. Depth is not scaled.
  const float sx = w / mesh.width + 0.03f;
  const float sy = kPieceHeight / mesh.height;
  // Half the size moves a model centred on x and z so that it starts at 0, where the slot starts.
  const float tx = 0.5f * mesh.width, tz = 0.5f * mesh.depth;
  for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
    const render::EntityVertex& v = mesh.vertices[k];
    const Vector3 q{v.x + tx, v.y, v.z + tz};
    const float u = q.x * w / uM;
    const float tv = (1.0f - q.y) * kPieceHeight / vM;
    Vector3 p{q.x * sx, q.y * sy, q.z};
    transformPoint(p, m);
    Vector3 n{v.nx, v.ny, v.nz};
    transformNormal(n, m);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A quarter turn about the vertical: the merlon models are authored for it.
    Vector3 turned{0.0f, 0.0f, 0.0f};
    // The turn takes (1, 0, 0) to (0, 0, -1) and applies to the normals alone, not the positions.
    // A zero normal stays zero instead of being divided by its length.
    if (length > 0.0f) turned = Vector3{n.z / length, n.y / length, -n.x / length};
    if (!writer.appendVertex(&p.x, &turned.x, colour, u, tv)) return false;
  }
  for (uint32_t k = 0; k < mesh.indexCount; ++k) {
    // Mesh indices count from 0, so base moves them to this copy: with 100 vertices pending, index
    // 3 becomes 103. The sum must fit in 16 bits.
    if (!writer.appendIndex(static_cast<uint16_t>(mesh.indices[k] + base))) return false;
  }
  return true;
}

}  // namespace geometry

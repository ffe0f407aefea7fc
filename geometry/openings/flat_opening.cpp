/*
 * Builds a wall opening as one lofted panel, or as a prop model scaled into the slot. Both work in
 * slot space first, x along the wall and y up, and then move the result into the room with the
 * placement matrix. The panel is two upright point rows, one at each end of the slot, which the
 * loft joins. The prop builder falls back on the panel when its mesh can't be read, and otherwise
 * copies vertices and indices itself.
 */
#include "geometry/openings/flat_opening.h"

#include <cmath>

#include "core/colour.h"
#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tex_coords.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/openings/opening_strips.h"
#include "geometry/openings/prop_mesh.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kHalfPi = 1.5707964f;

}  // namespace

bool buildFlatOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                      const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  const Placement& m = asPlacement(placement);
  const uint32_t n = openingSegments(opening).rows;
  const float w = slotLength(span);
  const float h = opening.pieceHeight;
  const float y0 = m.m[3][1];

  PointRowBuffer bufferA, bufferB;
  PointRow a = bufferA.row(n, true), b = bufferB.row(n, true);
  bufferA.tangent = bufferB.tangent = wallDirection(m);
  bufferA.normals[0] = bufferB.normals[0] = wallFaceNormal(m);

  render::TextureRecord* texture = wallMaterial(room);
  if (!texture) return false;
  const FaceMapping map = faceMapping(texture, wallU, w, y0, h);
  const DirtCell dirt = drawDirtCell(texture);

  subdivideSegment(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, h, 0.0f}, n, a.points);
  subdivideSegment(Vector3{w, 0.0f, 0.0f}, Vector3{w, h, 0.0f}, n, b.points);
  // The dirt pair runs over the panel as the wall faces' does; no vertex keeps it.
  const float roomHeight = room.plan.box.max.y - room.plan.box.min.y;
  // Gives dirt u the value uB at x = 0 and uA at x = w; with w = 4 the slope is a quarter of uA -
  // uB. A slot without width or a room without height takes slope 0 instead of dividing by zero.
  const float dirtU = w > 0.0f ? (dirt.uA - dirt.uB) / w : 0.0f;
  const float dirtV = roomHeight > 0.0f ? -(dirt.vB - dirt.vA) / roomHeight : 0.0f;
  // Must run while the rows are still straight and in slot space: after the bow or the transform
  // the same scales would meet moved points.
  for (PointRow* row : {&a, &b}) {
    rowTexCoords(*row, map.uScale, map.uOffset, map.vScale, map.vOffset, dirtU, dirt.uB, dirtV, dirt.vA + 1.0f);
  }

  uint32_t flags = opening.closedEdges | kLoftPointColours;
  if (room.plan.ceilingStyle & kCeilingTunnel) {
    const world::BoundingBox& box = room.plan.box;
    // The room's shorter side is the width of the cross-section. With s = 4 and r = 3 the radius
    // is 2.5 and the angle 0.927, so the sweep runs from -0.644 to 0.644.
    const float s = std::fmin(box.max.x - box.min.x, box.max.z - box.min.z);
    const float r = room.plan.ceilingSpanAngle;  // the spring height
    const float angle = std::atan(s / r);
    room.plan.springAngle = angle;
    const float radius = 0.5f * std::sqrt(r * r + s * s);
    arcPointsYZ(angle - kHalfPi, kHalfPi - angle, Vector3{0.0f, 0.5f * r, -0.5f * s}, radius, 1.0f, n, a.points);
    arcPointsYZ(angle - kHalfPi, kHalfPi - angle, Vector3{w, 0.5f * r, -0.5f * s}, radius, 1.0f, n, b.points);
    arcPointsYZ(angle - kHalfPi, kHalfPi - angle, Vector3{0.0f, 0.0f, 0.0f}, -1.0f, 1.0f, n, a.normals);
    transformNormals(a.normals, n, m);
    flags |= kLoftPointNormals;
  }

  transformPoints(a.points, n, m);
  transformPoints(b.points, n, m);
  prepareOpeningStrips(room, a, b);
  const float amplitude = world::surfaceNoiseAmplitude(room, room.plan.wallCoarseness);
  return loftProfiles(a, b, flags, amplitude, opening.faceColumns, writer);
}

bool buildPropOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                      const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  PropMesh mesh;
  if (!readPropMesh(opening.panelModel, mesh)) return buildFlatOpening(room, opening, placement, span, wallU, writer);

  const core::Color4 tint = surfaceTint(room);
  const uint32_t colour = core::packColour(tint.r, tint.g, tint.b, tint.a);
  render::TextureRecord* texture = wallMaterial(room);
  if (!texture) return false;
  drawDirtCell(texture);  // unused, but the flat panel it stands for draws one too

  // Checked for the whole model up front, so a full writer refuses it before the first vertex and
  // not midway.
  if (!writerHolds(writer, mesh.vertexCount, mesh.indexCount)) return false;
  const uint32_t base = writer.pendingVertices;

  const Placement& m = asPlacement(placement);
  // A model 0.5 wide in a slot 2 long gets 4.03 and so covers 2.015.
  const float sx = opening.pieceLength / mesh.width + 0.03f;
  const float sy = (room.plan.box.max.y - room.plan.box.min.y) / mesh.height;
  const float tx = 0.5f * mesh.width, tz = 0.5f * mesh.depth;
  for (uint32_t k = 0; k < mesh.vertexCount; ++k) {
    const render::EntityVertex& v = mesh.vertices[k];
    Vector3 p{(v.x + tx) * sx, v.y * sy, v.z + tz};
    transformPoint(p, m);
    Vector3 nrm{v.nx, v.ny, v.nz};
    transformNormal(nrm, m);
    const float length = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
    if (length > 0.0f) nrm = Vector3{nrm.x / length, nrm.y / length, nrm.z / length};
    if (!writer.appendVertex(&p.x, &nrm.x, colour, v.u, v.v)) return false;
  }
  for (uint32_t k = 0; k < mesh.indexCount; ++k) {
    // Model indices count from 0, so they move up by the vertices already pending: index 2 with
    // base 100 becomes 102.
    if (!writer.appendIndex(static_cast<uint16_t>(mesh.indices[k] + base))) return false;
  }
  return true;
}

}  // namespace geometry

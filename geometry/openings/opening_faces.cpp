/*
 * Turns pairs of local point rows into lofted pieces of wall face, back wall and reveal around an
 * opening. The caller takes both rows with rowA and rowB and fills their points, plus the first
 * texture coordinates for a reveal. Then face, backWall or reveal completes the rows, moves them
 * into room space and lofts them into the writer. Placement overwrites the points, so the rows
 * must be filled again before the next piece. The texture mapping and dirt cell are set up once
 * and shared, which keeps neighbouring face pieces continuous.
 */
#include "geometry/openings/opening_faces.h"

#include <cmath>

#include "core/random_channels.h"
#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tex_coords.h"
#include "geometry/openings/opening_strips.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

using core::Vector3;

}  // namespace

OpeningFaces::OpeningFaces(world::Room& room, const core::Matrix& placement, float wallU, float length, float height,
                           render::VertexBatchWriter& writer)
    : room_(room),
      m_(asPlacement(placement)),
      writer_(writer),
      length_(length),
      roomHeight_(room.plan.box.max.y - room.plan.box.min.y) {
  faceNormal_ = wallFaceNormal(m_);
  tangent_ = wallDirection(m_);
  texture_ = wallMaterial(room);
  // Without a texture no dirt cell is drawn, the mapping keeps its defaults, and ready() reports
  // false.
  if (!texture_) return;
  dirt_ = drawDirtCell(texture_);
  map_ = faceMapping(texture_, wallU, length, m_.m[3][1], height);
  uMeters_ = render::textureUMeters(texture_);
  vMeters_ = render::textureVMeters(texture_);
}

void OpeningFaces::shiftMapping() {
  // This changes the mapping that every later mapFace call uses, so face pieces meant to line up
  // with the wall must be laid first.
  core::RandomChannels& random = core::gRandomChannels();
  map_.uOffset += random.randomUniform(core::kRandomTerrain);
  map_.vOffset += random.randomUniform(core::kRandomTerrain);
}

PointRow& OpeningFaces::rowA(uint32_t last) {
  rowA_ = a_.row(last, true);
  return rowA_;
}

PointRow& OpeningFaces::rowB(uint32_t last) {
  rowB_ = b_.row(last, true);
  return rowB_;
}

void OpeningFaces::mapFace(PointRow& row) const {
  // The dirt pair runs over the whole piece; no vertex keeps it.
  const float dirtU = length_ > 0.0f ? (dirt_.uA - dirt_.uB) / length_ : 0.0f;
  // Dirt v falls as y rises: with vA 0.25, vB 0.5 and a room 4 high, it goes from 1.25 at y = 0 to
  // 1 at y = 4. A zero height gives a slope of 0 instead of a division by zero.
  const float dirtV = roomHeight_ > 0.0f ? -(dirt_.vB - dirt_.vA) / roomHeight_ : 0.0f;
  rowTexCoords(row, map_.uScale, map_.uOffset, map_.vScale, map_.vOffset, dirtU, dirt_.uB, dirtV, dirt_.vA + 1.0f);
}

void OpeningFaces::place(bool normals) {
  // Row A's last counts for both rows, so row B must have been taken with at least as many
  // entries.
  rowA_.last = rowB_.last = rowA_.last;
  transformPoints(rowA_.points, rowA_.last, m_);
  transformPoints(rowB_.points, rowA_.last, m_);
  if (normals) {
    transformNormals(rowA_.normals, rowA_.last, m_);
    transformNormals(rowB_.normals, rowA_.last, m_);
  }
  a_.tangent = b_.tangent = tangent_;
}

bool OpeningFaces::loft(bool reversed, uint32_t steps, uint32_t flags) {
  return reversed ? loftProfilesReversed(rowA_, rowB_, flags, 0.0f, steps, writer_)
                  : loftProfiles(rowA_, rowB_, flags, 0.0f, steps, writer_);
}

bool OpeningFaces::face(bool reversed, uint32_t steps, uint32_t shading) {
  // The mapping reads local coordinates and must come before place. The strip colours measure sky
  // light from room-space points and must come after it.
  mapFace(rowA_);
  mapFace(rowB_);
  place(false);
  a_.normals[0] = b_.normals[0] = faceNormal_;
  prepareOpeningStrips(room_, rowA_, rowB_);
  return loft(reversed, steps, shading | kLoftPointColours);
}

bool OpeningFaces::backWall(bool reversed, uint32_t steps, uint32_t flags) {
  mapFace(rowA_);
  mapFace(rowB_);
  place(false);
  a_.normals[0] = b_.normals[0] = faceNormal_;
  // Only colour entry 0 is set here, without sky light. Flags that ask for colours per point would
  // read entries this method has not filled.
  a_.colours[0] = b_.colours[0] = surfaceTint(room_);
  return loft(reversed, steps, flags);
}

bool OpeningFaces::reveal(uint32_t steps, uint32_t flags, const core::Vector3& normal) {
  // Both rows take row A's first pair as their second, so the second pair varies along the rows
  // but not from one row to the other.
  for (uint32_t i = 0; i <= rowA_.last; ++i) rowA_.texCoords1[i] = rowB_.texCoords1[i] = rowA_.texCoords0[i];
  const bool pointNormals = (flags & kLoftPointNormals) != 0;
  if (!pointNormals) {
    a_.normals[0] = b_.normals[0] = normal;
    const bool horizontal = normal.x == 0.0f && normal.z == 0.0f;
    place(false);
    if (!horizontal) {
      transformNormal(a_.normals[0], m_);
      b_.normals[0] = a_.normals[0];
    }
  } else {
    place(true);
  }
  a_.colours[0] = b_.colours[0] = surfaceTint(room_);
  return loft(false, steps, flags);
}

bool OpeningFaces::threshold(float x0, float x1, float y, float front, float back, uint32_t steps, uint32_t flags) {
  // The rows run from front to back and the loft runs across the width. From x 1 to 3 with
  // uMeters_ 2, u goes from 0 to 1.
  PointRow& A = rowA(1);
  PointRow& B = rowB(1);
  openingLine(A.points, 1, {x0, y, front}, {x0, y, back});
  openingLine(B.points, 1, {x1, y, front}, {x1, y, back});
  const float u = (x1 - x0) / uMeters_, v = (back - front) / vMeters_;
  openingTexCoords(A.texCoords0, 1, 0.0f, v, 0.0f, 0.0f);
  openingTexCoords(B.texCoords0, 1, u, v, u, 0.0f);
  return reveal(steps, flags, Vector3{0, 1, 0});
}

void openingArc(core::Vector3* out, uint32_t n, float a0, float a1, float cx, float cy, float radius, float z) {
  arcPointsXY(a0, a1, Vector3{cx, cy, z}, radius, 1.0f, n, out);
}

void openingLine(core::Vector3* out, uint32_t n, const core::Vector3& a, const core::Vector3& b) {
  subdivideSegment(a, b, n, out);
}

void openingTexCoords(TexCoord3* out, uint32_t last, float u0, float v0, float u1, float v1) {
  for (uint32_t i = 0; i <= last; ++i) {
    // A row of one entry takes the first pair of values, which avoids dividing by zero.
    const float t = last == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(last);
    out[i] = TexCoord3{u0 + (u1 - u0) * t, v0 + (v1 - v0) * t, 0.0f};
  }
}

}  // namespace geometry

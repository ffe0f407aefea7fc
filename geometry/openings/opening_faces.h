#pragma once
// The faces the arched and bevelled openings lay in and around a wall
// piece: pieces of the wall face (in z = 0, textured and coloured as the
// wall), pieces of the reveal (inside the opening, in the strip colour) and
// the back wall of a blind niche. Each piece is two rows of local points,
// placed in the room and lofted into the caller's writer.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "geometry/openings/opening_frame.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

class OpeningFaces {
 public:
  // Reads the wall texture and, when there is one, draws the dirt cell and
  // sets up the face mapping over the piece (length, height).
  OpeningFaces(world::Room& room, const core::Matrix& placement, float wallU, float length, float height,
               render::VertexBatchWriter& writer);

  // False when the room has no wall texture: nothing may be built.
  bool ready() const { return texture_ != nullptr; }

  render::TextureRecord* texture() const { return texture_; }
  const Placement& placement() const { return m_; }
  float uMeters() const { return uMeters_; }
  float vMeters() const { return vMeters_; }
  // Moves the face mapping by a Terrain draw each way, u then v, so a
  // blind niche's back wall does not line up with the face.
  void shiftMapping();

  // A fresh pair of rows of last + 1 entries for the next piece.
  PointRow& rowA(uint32_t last);
  PointRow& rowB(uint32_t last);

  // A piece of the wall face from the rows' local points: face mapping,
  // placement, strip colours, the face normal; lofted (or, reversed, with
  // the other loft) with kLoftPointColours and the shading bits.
  bool face(bool reversed, uint32_t steps, uint32_t shading);
  // A piece of the back wall: mapped like the face, in the strip colour.
  bool backWall(bool reversed, uint32_t steps, uint32_t flags);
  // A piece of the reveal with the texture coordinates the caller set: the
  // normal through the placement unless it is horizontal (one of (0, +-1,
  // 0), used as it stands); with kLoftPointNormals row A's normals, local,
  // go through the placement.
  bool reveal(uint32_t steps, uint32_t flags, const core::Vector3& normal);
  // The opening's floor at height y from x0 to x1, from depth front to
  // back: u over its width, v from its depth at the front to 0 at the back;
  // a reveal facing up.
  bool threshold(float x0, float x1, float y, float front, float back, uint32_t steps, uint32_t flags);

 private:
  void mapFace(PointRow& row) const;
  void place(bool normals);
  bool loft(bool reversed, uint32_t steps, uint32_t flags);

  world::Room& room_;
  Placement m_;
  render::VertexBatchWriter& writer_;
  render::TextureRecord* texture_ = nullptr;
  float length_, roomHeight_;
  float uMeters_ = 1.0f, vMeters_ = 1.0f;
  FaceMapping map_;
  DirtCell dirt_;
  core::Vector3 faceNormal_, tangent_;
  PointRowBuffer a_, b_;
  PointRow rowA_, rowB_;
};

// n + 1 points along the arc about the centre at z, from angle a0 to a1.
void openingArc(core::Vector3* out, uint32_t n, float a0, float a1, float cx, float cy, float radius, float z);
// n + 1 points from a to b.
void openingLine(core::Vector3* out, uint32_t n, const core::Vector3& a, const core::Vector3& b);
// Texture coordinates spread evenly from (u0, v0) to (u1, v1).
void openingTexCoords(TexCoord3* out, uint32_t last, float u0, float v0, float u1, float v1);

}  // namespace geometry

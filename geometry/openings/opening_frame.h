#pragma once
// What the opening builders share: the kinds and flags they test, the local
// frame the caller's placement gives them, the segment counts their working
// rows can hold, the wall texture's mapping and dirt cell, and the room's
// trim mouldings they write into.
//
// The local frame: x along the wall from the slot's start, y up from the
// slot's base, z through the wall away from the room. The wall faces lie in
// z = 0 and face the room.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace render {
struct TextureRecord;
}

namespace geometry {

// Opening-top kinds, as bits of `topKind`.
inline constexpr int32_t kOpeningFlat = 2;
inline constexpr int32_t kOpeningLintel = 4;
inline constexpr int32_t kOpeningBevel = 8;
inline constexpr int32_t kOpeningBarrel = 16;
inline constexpr int32_t kOpeningOgive = 32;
inline constexpr int32_t kOpeningTunnel = 64;
inline constexpr int32_t kOpeningCrenel = 128;

// The room's walls are masonry pieces, which stand in for the flat faces.
inline constexpr uint32_t kWallsOfMasonry = 0x10000000;

// Edges of the wall piece that meet other walls (the opening's closedEdges).
inline constexpr uint32_t kClosedLeft = 1;
inline constexpr uint32_t kClosedRight = 2;
inline constexpr uint32_t kClosedBottom = 4;
inline constexpr uint32_t kClosedTop = 8;

inline constexpr float kOpeningEpsilon = 1.1920929e-7f;
// Trim sizes at or below this build no moulding.
inline constexpr float kTrimPresent = 0.0001f;

using Placement = platform::d3dx::Matrix;

inline const Placement& asPlacement(const core::Matrix& m) { return *platform::d3dx::asMatrix(&m.m[0][0]); }

// The slot's length in the horizontal plane.
float slotLength(const core::Vector3& span);

// A trim size used as a length: an unset size (-1) reads as none.
inline float trimLength(float size) { return size > 0.0f ? size : 0.0f; }

// The segment counts of an opening's rows, derived from its row and loft
// segments and held to what the 64-entry working rows take: the flat row
// (rows) at most 63, the arch of the barrel (2 (half rows + half columns)
// segments) at most 62, the bevel's head (2 half columns) at most 62.
struct OpeningSegments {
  uint32_t rows = 1;            // the flat panel's row
  uint32_t halfRows = 1;        // max(1, rowSegments / 2)
  uint32_t halfColumns = 1;     // max(1, loftSegments / 2)
  uint32_t quarterColumns = 2;  // max(2, loftSegments / 4): the barrel's steps across its face
  uint32_t bevelColumns = 1;    // max(1, loftSegments / 4)
};
OpeningSegments openingSegments(const world::WallOpening& opening);

// The room's wall texture, or null.
render::TextureRecord* wallMaterial(const world::Room& room);

// Texture coordinates of a wall face: offset + scale x the local coordinate.
struct FaceMapping {
  float uOffset = 0.0f, uScale = 1.0f, vOffset = 0.0f, vScale = 1.0f;
};
FaceMapping faceMapping(render::TextureRecord* texture, float wallU, float length, float baseY, float height);

// The corners of a dirt cell: (uA, vA) to (uB, vB).
struct DirtCell {
  float uA = 0.0f, vA = 0.0f, uB = 1.0f, vB = 1.0f;
};
// One draw of the texture's dirt atlas on the Terrain channel.
DirtCell drawDirtCell(render::TextureRecord* texture);

// The room-space directions of the frame: the wall's (row 1) and the wall
// faces' normal (row 3 negated).
core::Vector3 wallDirection(const Placement& m);
core::Vector3 wallFaceNormal(const Placement& m);

// The room's strip colour.
core::Color4 surfaceTint(const world::Room& room);

// A room trim's cross-section: points (x out of the surface, y along it),
// unit normals and the length parameter of each point (0 first, 1 last).
inline constexpr uint32_t kTrimProfilePoints = 10;
struct TrimProfile {
  uint32_t count = 0;
  core::Vector3 points[kTrimProfilePoints] = {};
  core::Vector3 normals[kTrimProfilePoints] = {};
  float lengths[kTrimProfilePoints] = {};
};

// Where the profiles of the room's trims come from: false when the trim of
// that placement has none. By default the room's trim records, as the
// trim profiles prepared them for this build; tests put their own in.
using TrimProfileSource = bool (*)(const world::Room& room, uint32_t placement, TrimProfile& out);
// Null puts the room's own back.
void setTrimProfileSource(TrimProfileSource source);

// A moulding of the room that an opening lofts: the trim record, its
// profile and the writer of its surface kind.
struct RoomMoulding {
  const world::RoomTrim* trim = nullptr;
  TrimProfile profile;
  render::VertexBatchWriter* writer = nullptr;
};
// False when the moulding cannot be built: the room holds no writer for it
// or its profile has fewer than two points (a row of one point lofts
// nothing). The caller then skips it and goes on.
bool roomMoulding(const world::Room& room, uint32_t placement, RoomMoulding& out);

}  // namespace geometry

#pragma once
// The piece of a vaulted ceiling that one family builder turns into
// triangles, and what the barrel, gable and ogive builders share: the safe
// texture repeat sizes, the rounded tile counts, the panel count along a
// vault, the vault trim's size and the two lofted strips of a vault surface.
#include <cstdint>

#include "core/math_types.h"
#include "geometry/mesh/point_row.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace render {
struct TextureRecord;
}

namespace geometry {

// closedSides bits: the side of the piece that lies against a wall.
inline constexpr uint32_t kVaultClosedLowX = 0x1;
inline constexpr uint32_t kVaultClosedHighX = 0x2;
inline constexpr uint32_t kVaultClosedLowZ = 0x4;
inline constexpr uint32_t kVaultClosedHighZ = 0x8;
// Set by the single form on every piece; no builder reads it.
inline constexpr uint32_t kVaultSingleForm = 0x10000000;

// The working rows hold 64 entries.
inline constexpr uint32_t kVaultMaxSegments = kPointRowEntries - 1;

struct VaultSpan {
  float x0 = 0.0f, x1 = 0.0f;  // x0 < x1
  float z0 = 0.0f, z1 = 0.0f;  // z0 < z1
  float margin = 0.0f;         // the bays' inset on every side; the surfaces do not read it
  uint32_t closedSides = 0;
  uint32_t alongX = 0;                   // surfaces: the low byte set when the axis runs along x
  const uint8_t* bayQuarters = nullptr;  // bays: one byte per side, -x, +z, +x, -z
  float springHeight = 0.0f;             // above the floor
  uint32_t segments = 0;                 // steps of every arc or slope of the profile
  render::VertexBatchWriter* writer = nullptr;
};

// Repeat sizes at or below 1.1920929e-7 read as 1: a .tex sets them unchecked.
float vaultRepeatMeters(float meters);
// floor(x + 0.5), raised to 1 when below 1.
float vaultTiles(float x);
// floor(length / panel width + 0.5) with the first wall segment's panel
// width (2 without segments); 0 for a panel width of 0 or less.
uint32_t vaultPanels(const world::Room& room, float length);
// The first size of the room's vault trim, 0 while it is unset.
float vaultTrimSize(const world::Room& room);
core::Color4 vaultTint(const world::Room& room);
// The segments a builder works with: at most what its rows hold.
uint32_t vaultSegments(const VaultSpan& span);

// The two strips of a vault surface, each a loft from row A at one end of
// the vault to row B at the other. The family builder fills the points and
// normals of the four rows (n + 1 entries each, springing first), the
// strips' tangents and its family flags; the rest is common.
struct VaultStrips {
  PointRowBuffer a[2], b[2];
  uint32_t familyFlags = 0;
  float vTiles = 1.0f;
};

// Texture coordinates (u 0 on row A, uTiles on row B; v from vTiles at the
// springing to 0 at the top), one dirt cell drawn on the Terrain channel,
// the room's ceiling normal pointing down, then the two lofts with the end
// shading of the closed sides. False when the first loft fails; otherwise
// the second's result.
bool loftVaultStrips(world::Room& room, const VaultSpan& span, render::TextureRecord* texture, VaultStrips& strips);

}  // namespace geometry

#pragma once
// A room's columns and crossbeams. Each column is a base, a shaft and a
// capital, each a unit of its own; every shaft and beam gets a column record
// in the room, and its unit names the record by its placement id, from
// which the pillar visual takes its sizes. Positions are measured from the
// room box's minimum corner; every draw is made on the terrain channel.
#include <cstdint>

#include "core/math_types.h"
#include "render/texture_manager.h"

namespace world {

struct Room;

// Unit type ids of the column pieces.
inline constexpr int32_t kPillar = 239;
inline constexpr int32_t kCrossbeam = 241;
inline constexpr int32_t kColumnCapital = 416;
inline constexpr int32_t kColumnBase = 417;
inline constexpr int32_t kIonicColumnCapital = 418;
inline constexpr int32_t kIonicColumnBase = 419;

// Column layout flags, in the order placeClutter tests them.
inline constexpr uint32_t kLayoutOne = 0x2;
inline constexpr uint32_t kLayoutTwoRows = 0x4;
inline constexpr uint32_t kLayoutRing = 0x8;
inline constexpr uint32_t kLayoutBox = 0x10;
inline constexpr uint32_t kLayoutDoubleBox = 0x4000;
inline constexpr uint32_t kLayoutInsideCorners = 0x20;
inline constexpr uint32_t kLayoutInterior = 0x40;
inline constexpr uint32_t kLayoutBays = 0x80;
inline constexpr uint32_t kLayoutLongWalls = 0x100;
inline constexpr uint32_t kLayoutCorners = 0x400;
inline constexpr uint32_t kLayoutWalls = 0x800;
inline constexpr uint32_t kLayoutAll = 0x1000;
inline constexpr uint32_t kLayoutAllCrossbeam = 0x2000;
inline constexpr uint32_t kLayoutCrossbeam = 0x8000;

// End-piece styles (bases and capitals).
inline constexpr uint32_t kEndNone = 2;
inline constexpr uint32_t kEndSquare = 4;
inline constexpr uint32_t kEndRound = 8;
inline constexpr uint32_t kEndIonic = 16;

// Appends a record and answers its index.
int32_t appendColumnRecord(Room& room, float width, float length, float depth, int32_t shape,
                           render::TextureHandle texture);
// The record at the index: its three sizes as the bits of their floats, its
// shape and its texture handle. False (outputs untouched) for no room or an
// index it does not hold.
bool columnInfoAt(const Room* room, int32_t index, uint32_t sizes[3], uint32_t* style, uint32_t* texture);

// What placeClutter takes from the plan once.
struct ColumnSettings {
  float radius = 0.0f;  // the plan's, at most a quarter panel
  uint32_t columnStyle = 1;
  uint32_t capitalStyle = kEndSquare;
  uint32_t baseStyle = kEndRound;
  int32_t shape = 1;
  render::TextureHandle texture = render::kNoTexture;
};
ColumnSettings columnSettings(const Room& room);

// One end piece at the point; the out height is the piece's (0 when none is
// placed). The base stands on the floor, the capital hangs from the point.
void placeColumnBase(Room& room, float r, uint32_t baseStyle, const core::Vector3& point, float& outHeight);
void placeColumnCapital(Room& room, float r, uint32_t capitalStyle, const core::Vector3& point, float& outHeight);
// One standing column from the floor to the ceiling at (x, z).
void placeColumn(Room& room, float x, float z, int32_t shape, render::TextureHandle texture, float r,
                 uint32_t columnStyle, uint32_t capitalStyle, uint32_t baseStyle);
// The columns of the plan's layout: the first layout flag set decides.
void placeClutter(Room& room);

}  // namespace world

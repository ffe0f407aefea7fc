#pragma once
// The floor style "tiled": the room's floor laid panel by panel as tiled
// surfaces (Wang tiles chosen so that neighbouring edges agree), and, when
// the room's style has a channel with a depth, a strip of panels sunk into
// a channel with a floor of its own and side walls built as wall openings.
#include <cstdint>
#include <vector>

#include "world/rooms/room.h"

namespace geometry {

// Panel heights: rows 0 .. nz and columns 0 .. nx, the extra row and column
// holding the plain floor height beyond the room.
struct FloorHeightGrid {
  int32_t columns = 0;  // nx + 1
  int32_t rows = 0;     // nz + 1
  std::vector<float> heights;
  float at(int32_t x, int32_t z) const { return heights[static_cast<size_t>(z) * columns + x]; }
  float& at(int32_t x, int32_t z) { return heights[static_cast<size_t>(z) * columns + x]; }
};

// The channel's panels, inclusive, in panel columns (x) and rows (z).
struct ChannelRect {
  int32_t firstX = 0, lastX = -1;
  int32_t firstZ = 0, lastZ = -1;
};

// The panels a channel covers: min(nx, nz) x widthpercent panels wide
// (at least 1), centred across the room, along x when nz < nx, else along z;
// one panel short of both ends unless the style has "endtoend". Empty
// (lastX < firstX) without a depth.
ChannelRect channelRect(const world::Room& room);

// The grid sized for the room, every height the floor's (the box's minimum
// y), the channel's panels lowered by its depth.
void computeFloorHeights(const world::Room& room, FloorHeightGrid& grid);

// Wang codes for cellsX x cellsZ cells, row by row (z, then x), each cell
// drawing its edges from the Terrain channel unless a neighbour already
// fixed them (read from the code the neighbour finally got), then rewritten
// to a tile of the atlas.
std::vector<uint32_t> chooseWangCodes(int32_t cellsX, int32_t cellsZ);

// Panels at most this far below the floor height belong to the channel;
// a panel exactly there is laid both as floor and as channel floor.
inline constexpr float kChannelThreshold = 0.1f;

// False when the room has no floor texture, gets no batch, a floor cell does
// not fit or a channel side wall fails.
bool buildTiledFloor(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry

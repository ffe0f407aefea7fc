#pragma once
// The coarse grid of one-metre cells laid over a room: which cell a point
// lies in, which units stand in a cell, and which cells are outside the
// outline, on a wall or at a door. Cells are stored x fastest, then z, then
// layer; a layer is one storey high (the first wall's panel height) and the
// grid reaches the wall thickness beyond the room's outer box.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "world/collision/box_tests.h"

namespace world {

struct Room;

inline constexpr uint32_t kVoxelUnclassified = 0;
inline constexpr uint32_t kVoxelOutside = 1;
inline constexpr uint32_t kVoxelInside = 2;  // inside the outline or on a wall

struct Voxel {
  uint8_t door = 0;                     // at a portal opening, or one wall normal in front of or behind it
  uint32_t state = kVoxelUnclassified;  // classified on layer 0 only
  uint8_t wall = 0;
  uint8_t playerHere = 0;       // the local player was last registered here
  std::vector<uint32_t> walls;  // the wall segments through the cell, each once
  BoundingBox box{};
  uint32_t extra = 0;  // the word after the box when the cell is handed out for a placement
  std::vector<int32_t> units;
  std::vector<int32_t> secondUnits;
};

// Room positions a placement asks for; more than one bit picks one.
inline constexpr uint32_t kPositionAgainstWall = 0x2;
inline constexpr uint32_t kPositionAwayFromWall = 0x4;
inline constexpr uint32_t kPositionCorner = 0x10;
inline constexpr uint32_t kPositionCenterOfRoom = 0x20;
inline constexpr uint32_t kPositionLeftSideOfDoor = 0x80;
inline constexpr uint32_t kPositionRightSideOfDoor = 0x100;
inline constexpr uint32_t kPositionCenterOfWall = 0x200;
inline constexpr uint32_t kPlacementFloor = 0x2;

// Something a placement must not overlap; the box is what is tested.
struct PlacementObstacle {
  uint32_t word = 0;
  BoundingBox box{};
  uint32_t tail = 0;
};

// Frees the old grid and lays a new one over the room's outer box.
void buildVoxelGrid(Room& room);

// The cell at those indices; callers pass indices inside the grid.
Voxel& voxelAt(Room& room, int32_t x, int32_t z, int32_t layer);

// The cell of a point of the room. Strict: false for a point outside the
// grid. Lenient: indices clamped into the grid, always true.
bool voxelIndexAt(const Room& room, const Vector3& point, int32_t& x, int32_t& z, int32_t& layer, bool strict);

// Marks the cells the walls pass through and classifies layer 0.
void fillOutlineVoxels(Room& room);
// Marks the door cells of each portal and, for portals leading to built
// rooms, joins their sides, places their doors and fits their companions.
void markPortalVoxels(Room& room);
// Moves the unit's registration to the cells under its new position.
void updateUnitVoxels(Room& room, int32_t unitId, const Vector3& position);
// A line for the debug overlay: the unit's cell and whether it is a door cell.
void describeUnitVoxel(const Room& room, char16_t* buffer, uint32_t size, int32_t unitId);
// Chooses a free layer-0 cell for an object by its room position, in up to
// ten attempts on the terrain channel; false when none is accepted.
bool findFreeVoxel(Room& room, uint32_t placementFlags, bool allowOccupied, bool strict, uint32_t roomPosition,
                   int32_t* outDirection, ExtentBox* outBox, int32_t* outX, int32_t* outZ, const ExtentBox* footprint,
                   const std::vector<PlacementObstacle>* obstacles);

// The cell's unit lists. A unit is added only when the point lies within the
// cell's box widened by 0.01 along x and z.
void addUnitToVoxel(Voxel& voxel, int32_t unitId, const Vector3& point);
void addUnitToVoxelSecond(Voxel& voxel, int32_t unitId, const Vector3& point);
void removeUnitFromVoxel(Voxel& voxel, int32_t unitId);
void removeUnitFromVoxelSecond(Voxel& voxel, int32_t unitId);
bool voxelHasUnit(const Voxel& voxel, int32_t unitId);
// The voxel form of keeping only the player's units: the unit list keeps
// the player, what the player holds, the selected unit and ids of -1.
void keepPlayerUnitsInVoxel(Voxel& voxel);

// False for a room without a grid (no geometry, or not built yet): such a
// room keeps its units in its lists only.
bool voxelGridReady(const Room& room);
// Adds the unit, once each, to every cell that a point of the box names, the
// points half a metre apart in x and z and a layer apart in y, the bounds
// included.
void addUnitToCoveredVoxels(Room& room, int32_t unitId, const BoundingBox& box);

}  // namespace world

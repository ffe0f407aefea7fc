#pragma once
// Furnishing a built room from the placement entries of its definition or
// of a door's portal definition, and the rotations every placement and the
// column pieces use. Every draw is on the terrain channel, so a room
// rebuilt from the same channel state is furnished the same way.
#include <cstdint>

#include "core/math_types.h"

namespace world {

class StyleBlock;
struct PortalSide;
struct Room;
struct WallSegment;

// Orientation flags of a unit type's roomorientation.
inline constexpr uint32_t kOrientNone = 2;
inline constexpr uint32_t kOrientRandom = 4;
inline constexpr uint32_t kOrientWallAligned = 8;
inline constexpr uint32_t kOrientWallPerpendicular = 16;

// The rotation of a unit placed against the wall (x and z 0); the first
// orientation flag set decides. A null wall counts as one without a normal.
void pickPlacementYaw(core::Vector3& outRotation, uint32_t orientationFlags, const WallSegment* wall);

// Places the block's entries into the room, at the door's side when one is
// given, then hands the block's control triples to the room.
void placeObjectList(const StyleBlock& block, Room& room, const PortalSide* side);

// Yaw of a whole quarter turn.
void randomQuarterTurn(core::Vector3& outRotation);
// The yaw of a column base of the style: round any, square or ionic a quarter turn.
void randomStyleYaw(uint32_t baseStyle, core::Vector3& outRotation);
// The lean (x, then z) and turn of a column shaft of the style.
void columnTilt(const Room& room, uint32_t columnStyle, core::Vector3& outRotation);
// A column of a row along a wall leans with the room's wall slope.
void wallSlopeTilt(const Room& room, bool positiveX, bool positiveZ, bool alongX, core::Vector3& outRotation);

}  // namespace world

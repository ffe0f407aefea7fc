#pragma once
// Putting a unit where a room names a place for it: at a floor point, by
// the room position its type asks for (a free cell, beside a door), where
// the placement editor's pointer meets the room; and random points of the
// room. Points are measured from the room box's minimum corner, as
// spawnRoomUnit takes them; every draw is made on the terrain channel.
#include <cstdint>

#include "core/math_types.h"

namespace world {

struct Room;

// Room positions of a unit type that the placement tells apart.
inline constexpr uint32_t kPositionOppositeMainDoor = 0x40;
// Placement flags: the wall flag puts a cell's unit on its wall side.
inline constexpr uint32_t kPlacementWall = 0x20;

// A unit on the floor at (x, z): mode 1, flag 0, no placement id.
void spawnRoomUnitAt(const Room& room, int32_t unitTypeId, float x, float z, const core::Vector3& rotation,
                     const core::Vector3& scale);
// One of the word's flags chosen at random: CenterOfRoom places in a free
// cell, OppositeMainDoor and LeftSideOfDoor beside a door; the others place
// nothing. True when a unit was asked for; the outputs are its point and
// rotation.
bool placeAtRoomPosition(Room& room, int32_t unitTypeId, uint32_t roomPosition, core::Vector3& outPosition,
                         core::Vector3& outRotation);
// In a free cell chosen by the type's placement and room position.
bool placeAtFreeVoxel(Room& room, int32_t unitTypeId, core::Vector3& outPosition, core::Vector3& outRotation);
// Beside one of the room's doors, on the side the flag names. Wide lintel
// openings take nothing beside them, nor does a door with no wall left on
// that side inside the room.
bool placeBesideDoor(Room& room, int32_t unitTypeId, uint32_t positionFlag, core::Vector3& outPosition,
                     core::Vector3& outRotation);
// Where the placement editor's line from the eye meets the room, for the
// unit: hung from the ceiling when pointing up, on the floor when pointing
// level or down, both only inside the box; otherwise on the wall most
// nearly facing the viewer. The heights are taken from the local player's
// unit. False without a player, a unit or a wall to meet.
bool placeOnRoomSurface(const Room& room, const core::Vector3& eye, const core::Vector3& direction, int32_t unitId,
                        core::Vector3& outPosition, core::Vector3& outRotation);

// Three uniform draws scaling the box's maximum corner.
void randomPointInRoom(const Room& room, core::Vector3& outPoint);
// Each coordinate drawn between the box's minimum and maximum.
void randomPointInRoomBox(const Room& room, core::Vector3& outPoint);

}  // namespace world

#pragma once
// The room's spatial queries: floor and ceiling heights and normals at a
// point, the height a unit stands on, where a unit starts, where a ray
// leaves the room. Points are in the room's frame; the floor and ceiling
// queries take x and z from the room box's minimum corner. The floor and
// ground heights run for every unit every tick: no allocation.
#include "core/math_types.h"

namespace world {

struct Room;

// Floor style flags the heights tell apart.
inline constexpr uint32_t kFloorStyleStairs = 8;
inline constexpr uint32_t kFloorStyleHeightField = 16;
// What a room without a ceiling answers for its ceiling height.
inline constexpr float kOpenSkyHeight = 100.0f;

// The floor height at (x, z) and its normal (optional). Unless skip is set,
// a point outside the box widened by 0.1 stands on the sill of a portal side
// whose opening holds it, else at 0. Stairs floors ramp between the first
// two portals, height-field floors read their image.
float floorHeightAt(const Room& room, float x, float z, float radius, core::Vector3* outNormal, bool skip);
// The box's height, 100 without ceiling or geometry; -1 outside the widened
// box unless skip is set. The normal points down.
float ceilingHeightAt(const Room& room, float x, float z, core::Vector3* outNormal, bool skip);
// The height a unit whose centre is at height y stands on: the floor, or
// the top of a large unit that can be stood on when that top lies at most a
// quarter of the unit's height above its feet.
float groundHeightAt(const Room& room, const core::Vector3& point, float y, float halfHeight, float radius,
                     core::Vector3* outNormal, bool skip);
// The plan's start point when both its x and z are at least 1, otherwise the
// centre of the box in x and z; at floor height.
void roomStartPoint(const Room* room, float outPoint[3]);
// Where the ray leaves the room's box (from outside: after entering it),
// raised to the floor where it would lie below it. False when it misses.
bool castRayInRoom(const Room* room, const float origin[3], const float direction[3], float outPoint[3]);

}  // namespace world

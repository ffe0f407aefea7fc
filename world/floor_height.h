#pragma once
// The floor height of a room at a point. Rooms have flat floors until their
// height fields land: every point is at 0 with an up normal.
#include "core/math_types.h"

namespace world {

struct Room;

float floorHeightAt(const Room& room, float x, float z, float radius, core::Vector3* outNormal, bool skip);

}  // namespace world

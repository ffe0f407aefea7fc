#pragma once
// The combat handler and the portal routes the AI behaviours call. Their
// own code lands with the collision, route and steering work; the
// definitions in ai_movement_seams.cpp stand in until then.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class Unit;

// The Engage handler, once per frame in state Engage.
void runEngage(Unit& unit);
// The next waypoint toward the point in the room, and the route's length;
// -1 with the unit's own position when no portal leads there.
float routePointToward(Unit& unit, const core::Vector3& point, int32_t room, core::Vector3& w);
float routeToUnit(Unit& unit, const Unit& other, core::Vector3& w);

}  // namespace units

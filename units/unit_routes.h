#pragma once
// Distances and waypoints across rooms. Every room has its own frame and
// rooms meet at portals, so a unit that chases or shoots into the next room
// measures through the portal and aims at one end of an opening when the
// straight line would miss it. A route looks at most one portal ahead.
#include <cstdint>

#include "core/math_types.h"

namespace world {
struct PortalSide;
}

namespace units {

class Unit;

// The straight distance to the point, carried into the unit's room when it
// lies in a neighbouring one; -1 and (0, 0, 0) when no portal leads there.
float distanceToPointInRoom(const Unit& unit, const core::Vector3& point, int32_t roomId, core::Vector3& out);
// As above to the target; the horizontal distance when the two are close
// and overlap in height.
float attackDistance(const Unit& unit, const Unit& target, core::Vector3& out);
// The two ends of the side's opening, pulled in by the margin and moved by it
// out of the side's room.
void openingEndpoints(const world::PortalSide& side, float margin, core::Vector3& a, core::Vector3& b);
// The other side's ends, carried into this side's room; false for a side of
// no portal.
bool farOpeningEndpoints(const world::PortalSide& side, float margin, core::Vector3& a, core::Vector3& b);
// Which end of the opening a-b to aim at on the way from `from` to `to`:
// true with that end, false (w = to) when the straight line passes or
// `from` already stands at an end.
bool aimThroughOpening(const core::Vector3& from, const core::Vector3& to, const core::Vector3& a,
                       const core::Vector3& b, core::Vector3& w);
// The next waypoint toward the point of the room and the route's length; -1
// with the unit's own position when no portal leads there.
float routePointToward(const Unit& unit, const core::Vector3& point, int32_t roomId, core::Vector3& w);
float routeToUnit(const Unit& unit, const Unit& other, core::Vector3& w);

}  // namespace units

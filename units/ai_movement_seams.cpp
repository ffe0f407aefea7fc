// STAND-INS until the route and Engage code lands: the route goes straight
// to a point of the unit's own room and nowhere else; Engage walks to the
// target and faces it.
#include "units/ai_movement_seams.h"

#include "core/call_trace.h"
#include "core/vector_math.h"
#include "units/unit.h"
#include "units/unit_table.h"

namespace units {

float routePointToward(Unit& unit, const core::Vector3& point, int32_t room, core::Vector3& w) {
  if (room != unit.spawn.roomIndex) {
    w = unit.spawn.position;
    return -1.0f;
  }
  w = point;
  return core::pointDistance(unit.spawn.position, point);
}

float routeToUnit(Unit& unit, const Unit& other, core::Vector3& w) {
  return routePointToward(unit, other.spawn.position, other.spawn.roomIndex, w);
}

void runEngage(Unit& unit) {
  core::recordCallf("runEngage %d", unit.unitId);
  const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId);
  if (!target) return;
  core::Vector3 w{};
  if (routeToUnit(unit, *target, w) < 0.0f) return;
  unit.setGoalPoint(w, true);
  unit.setLookPoint({target->spawn.position.x, target->spawn.position.y + 0.5f, target->spawn.position.z});
}

}  // namespace units

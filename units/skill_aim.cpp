#include "units/skill_aim.h"

#include "core/call_trace.h"

namespace units {

// Each call is recorded; the reach and the request are the attack skills'
// (units/attack_skills.h), the pending skill lands with the player's pursuit.
bool findSkillRangeAndArc(const Unit& unit, int32_t skill, float* range, float* arc) {
  core::recordCallf("findSkillRangeAndArc %d", skill);
  return skillRangeAndArc(unit, skill, *range, *arc);
}

void setUnitPendingSkill(Unit&, int32_t skill) { core::recordCallf("setUnitPendingSkill %d", skill); }

void requestSkillUse(Unit& unit, int32_t skill) {
  core::recordCallf("requestSkillUse %d", skill);
  requestSkillUse(static_cast<const Unit&>(unit), skill);
}

}  // namespace units

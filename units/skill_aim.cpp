#include "units/skill_aim.h"

#include "core/call_trace.h"
#include "units/unit.h"

namespace units {

// Each call is recorded; the reach and the request are the attack skills'
// (units/attack_skills.h); the pending skill is the one the pursuit starts.
bool findSkillRangeAndArc(const Unit& unit, int32_t skill, float* range, float* arc) {
  core::recordCallf("findSkillRangeAndArc %d", skill);
  return skillRangeAndArc(unit, skill, *range, *arc);
}

// The pursuit of the click's target starts the selected skill once in reach.
void setUnitPendingSkill(Unit& unit, int32_t skill) {
  core::recordCallf("setUnitPendingSkill %d", skill);
  unit.skills.selectedSkill = skill;
}

void requestSkillUse(Unit& unit, int32_t skill) {
  core::recordCallf("requestSkillUse %d", skill);
  requestSkillUse(static_cast<const Unit&>(unit), skill);
}

}  // namespace units

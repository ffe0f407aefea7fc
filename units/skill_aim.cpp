#include "units/skill_aim.h"

#include "core/call_trace.h"

namespace units {

// The skills land with their own change; until then no skill is aimed and
// the other two calls are only recorded.
bool findSkillRangeAndArc(const Unit&, int32_t skill, float*, float*) {
  core::recordCallf("findSkillRangeAndArc %d", skill);
  return false;
}

void setUnitPendingSkill(Unit&, int32_t skill) { core::recordCallf("setUnitPendingSkill %d", skill); }

void requestSkillUse(Unit&, int32_t skill) { core::recordCallf("requestSkillUse %d", skill); }

}  // namespace units

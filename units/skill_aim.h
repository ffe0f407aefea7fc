#pragma once
// What a player's click asks of the skills: whether the skill is aimed, the
// pending skill, and the request to use it.
#include <cstdint>

#include "units/attack_skills.h"

namespace units {

class Unit;

// The skill's range and arc (skillRangeAndArc); false when the skill is not aimed.
bool findSkillRangeAndArc(const Unit& unit, int32_t skill, float* range, float* arc);
void setUnitPendingSkill(Unit& unit, int32_t skill);
void requestSkillUse(Unit& unit, int32_t skill);

}  // namespace units

#pragma once
// A unit's attacks by skill id (the spells 0..88 and the three weapon
// actions): asking for a use, reach and arc, the delays, and which weapon
// skills the weapon in hand allows.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class Unit;

inline constexpr int32_t kQuickItemSkill = 313;
inline constexpr int32_t kInvalidAttackSound = 3;
inline constexpr float kRangedAttackReach = 10.0f;
inline constexpr float kRangedAttackArc = 0.25f;

// Sends the message of the skill; the quick item without a tray choice
// plays the invalid-attack sound instead.
void requestSkillUse(const Unit& unit, int32_t skillId);
// True when the skill has a usable reach.
bool skillRangeAndArc(const Unit& unit, int32_t skillId, float& reach, float& arc);
// The current attack delay; a tired player's grows up to threefold.
float attackDelay(const Unit& unit);
float baseAttackDelay(const Unit& unit);
float itemUseDelay(Unit& unit);
float baseRecastDelay(Unit& unit);
float recastDelay(Unit& unit);
bool canUseWeaponSkill(const Unit& unit, int32_t skillId);
// The point, in the unit's room, lies within the unit's attack arc.
bool withinAttackArc(const Unit& unit, const core::Vector3& point);
// The weapon in hand can be thrown.
bool canFireActiveWeapon(const Unit& unit);

}  // namespace units

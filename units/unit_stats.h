#pragma once
// The unit's stats: the current block rebuilt from the base block, the
// class, the equipment, the skills and the effects; the pools' clamped
// changes; regeneration and the per-tick countdowns.
#include <cstdint>

#include "units/unit_fields.h"

namespace units {

class Unit;
struct EffectRecord;

// Life, stamina and mana by level and bonus points of a class.
struct ClassStatMultipliers {
  float lifePerLevel = 1.0f;
  float lifePerVitality = 1.0f;
  float staminaPerLevel = 1.0f;
  float staminaPerVitality = 1.0f;
  float manaPerLevel = 1.0f;
  float manaPerPower = 1.0f;
};
// The four player classes' rows; 1.0 for every other unit type.
ClassStatMultipliers classStatMultipliers(int32_t unitTypeId);

// The damage kind a base kind deals without a weapon; -1 none.
int32_t defaultDamageKind(int32_t baseKind);

// The chance test and start, then the kind's change to the stats. False
// when the chance draw failed.
bool applyEffect(Unit& unit, EffectRecord& record);

// Rebuilds the current block; clears the dirty flag.
void recomputeStats(Unit& unit);
void clearStatModifiers(Unit& unit);
void gatherStatModifiers(Unit& unit);

// The unit's flag, and its holders' up the chain while it is carried.
void markStatsDirty(Unit& unit);

// Clamped pool changes; the base value moves by the same amount.
void changeLife(Unit& unit, float delta);
void changeMana(Unit& unit, float delta);
void changeStamina(Unit& unit, float delta);

// Per tick: the effect countdown, regeneration, the timers, the running
// drain and the end of a launched unit's range.
void tickVitalsAndEffects(Unit& unit);

// The current attack delay.
float attackDelay(const Unit& unit);

// The attack values the character panel shows for the attack skills.
float primaryAttackMinDamage(const Unit& unit);
float primaryAttackMaxDamage(const Unit& unit);
float secondaryAttackMinDamage(const Unit& unit);
float secondaryAttackMaxDamage(const Unit& unit);

// A {base, per level, variance} damage triple at a level.
float weaponMinDamage(const LevelTriple& damage, int32_t level);
float weaponMaxDamage(const LevelTriple& damage, int32_t level);

}  // namespace units

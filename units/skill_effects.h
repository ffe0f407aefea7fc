#pragma once
// What a cast does once its message arrives: the checks and prices, the
// delivery by kind, and the effect records made from a spell's definitions.
#include <cstdint>

#include "units/effect_pool.h"

namespace database {
struct EffectDefinition;
struct SpellRecord;
}  // namespace database

namespace units {

class Unit;
struct SkillUseRecord;

enum SpellDelivery : int32_t {
  kDeliverSelf = 0,
  kDeliverLocal = 3,
  kDeliverCloud = 4,
  kDeliverBolt = 5,
  kDeliverBoltFlash = 6,
  kDeliverBoltCloud = 7,
  kDeliverBomb = 10,
  kDeliverTarget = 17,
  kDeliverSummon = 18,
};

// A {base, per level} value at level L.
float valueAtLevel(const float* andRate, int32_t level);

// The unit reaches the spell's minimum level and can pay every price at L;
// a failure plays the spell-fizzle sound.
bool canPaySkillCost(Unit& unit, const database::SpellRecord& spell, int32_t level);
bool canUseSkill(Unit& unit, const database::SpellRecord& spell, int32_t level);

// A new record from the definition at L, its magnitude drawn on the combat
// channel within the variance; null when the pool has no room.
EffectRecord* makeEffectFromDefinition(const database::EffectDefinition& definition, int32_t level);
// As above, sourced at the unit, with its damage modifiers applied.
EffectRecord* makeSourcedEffect(const Unit& source, const database::EffectDefinition& definition, int32_t level);

void applySkillEffects(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level);
void applySkillToTarget(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level, Unit& target,
                        float power);
// The prices go to the user, lowered by the reduction (0 to 1).
void applySkillSelfEffects(Unit& user, const database::SpellRecord& spell, int32_t level, float reduction);

float skillReachAtLevel(const database::SpellRecord& spell, int32_t level);

// The talents and mastery screen's checks; a refusal with a reason goes to
// the on-screen messages.
bool canBuyTalent(Unit& unit, int32_t spellId);
bool canBuyMastery(Unit& unit, int32_t spellId);

}  // namespace units

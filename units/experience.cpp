/*
 * Turns experience gains into levels, and levels into points that are spent one at a time. A gain
 * first passes through the shrine bonus, then is compared with the threshold for the unit's
 * current level. The spending functions test everything before they change anything, so a refused
 * request costs no point.
 */
#include "units/experience.h"

#include <cmath>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "database/dbase.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"

namespace units {

namespace {

constexpr int32_t kLevelUpSound = 1;
constexpr uint32_t kShrineBuff = 4;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t roundHalfUp(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

// The magnitude is rounded to a whole percent before it is applied, and the product is rounded
// again: 25 points with a magnitude of 10.4 use 10 percent, and 27.5 becomes 28.
int32_t withShrineBonus(const Unit& unit, int32_t amount) {
  const EffectRecord* buff = effectAt(unit.effects.special[kShrineBuff]);
  if (!buff || buff->kind != kExperienceBonusKind) return amount;
  const int32_t bonus = roundHalfUp(buff->magnitude);
  return roundHalfUp(amount * (1.0 + bonus * 0.01));
}

// Writes both copies of the pools, so the saved stats and the current ones agree.
void refillPools(Unit& unit) {
  UnitCurrentStats& c = unit.current;
  unit.stats.health = c.health = c.healthMax;
  unit.stats.mana = c.mana = c.manaMax;
  unit.stats.stamina = c.stamina = c.staminaMax;
}

// The skill's spell when it is one of the database's.
const database::SpellRecord* spellFor(int32_t skillId) {
  if (skillId < 0 || skillId >= static_cast<int32_t>(kSkillCount)) return nullptr;
  return database::gDatabase().spellById(skillId);
}

}  // namespace

void addExperience(Unit& unit, int32_t points) {
  core::recordCallf("addExperience unit=%d points=%d", unit.unitId, points);
  unit.stats.experience += static_cast<uint32_t>(withShrineBonus(unit, points));
  // The threshold is looked up once, so a gain worth two levels raises one and leaves the surplus
  // for the next call.
  if (unit.stats.experience < xpForLevel(unit.spawn.level)) return;
  if (unit.spawn.level < kExperienceLevelCap) {
    unit.stats.attributePoints = static_cast<uint8_t>(unit.stats.attributePoints + 4);
    ++unit.skills.talentPoints;
    ++unit.spawn.level;
    // Tests the level just reached, so levels 3 and 6 give a mastery point.
    if (unit.spawn.level % 3 == 0) ++unit.skills.masteryPoints;
  }
  char16_t line[96];
  core::formatString(line, 96, u"Congratulations! You have reached level %.0f", static_cast<double>(unit.spawn.level));
  unitServices().addHudAnnouncement(line);
  playUnitAudible(&unit, kLevelUpSound, 0);
  refillPools(unit);
  unitServices().addMessage(u"You are rejuvenated!");
  markStatsDirty(unit);
  unitServices().forgetMonsterLevels();
}

void spendAttributePoint(Unit& u, int32_t statId) {
  core::recordCallf("spendAttributePoint unit=%d stat=%d", u.unitId, statId);
  if (!u.stats.attributePoints) return;
  // Id 28 gives index 3. The division truncates toward zero, so 13 would also give index 0; the
  // test against 16 below keeps it out.
  const int32_t index = (statId - 16) / 4;
  if (statId < 16 || (statId - 16) % 4 != 0 || index >= 6) return;
  --u.stats.attributePoints;
  markStatsDirty(u);
  u.stats.attributes[index] += 1.0f;
}

void spendTalentPoint(Unit& u, int32_t skillId) {
  core::recordCallf("spendTalentPoint unit=%d skill=%d", u.unitId, skillId);
  // An id outside the skill range yields no spell, which also keeps it from indexing the skill
  // levels.
  const database::SpellRecord* spell = spellFor(skillId);
  if (!spell || !u.skills.talentPoints || u.current.level < spell->minimumLevel) return;
  --u.skills.talentPoints;
  ++u.skills.levels[skillId];
}

void spendMasteryPoint(Unit& u, int32_t skillId) {
  core::recordCallf("spendMasteryPoint unit=%d skill=%d", u.unitId, skillId);
  const database::SpellRecord* spell = spellFor(skillId);
  if (!spell || !u.skills.masteryPoints || u.current.level < spell->minimumLevel) return;
  --u.skills.masteryPoints;
  ++u.skills.levels[skillId];
  markStatsDirty(u);
}

}  // namespace units

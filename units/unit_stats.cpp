/*
 * Turns a unit's base stats, type record, skills, weapon, effects and carried items into its
 * current stats. recomputeStats drives a rebuild: it zeroes the running sums in unit.current, lets
 * the gather functions add to them through applyEffect, then derives attributes, level, pools,
 * delays, attacks and resistances in that order, since later steps read earlier results. Life,
 * mana and stamina changes go into both the current and the base block, because a rebuild copies
 * the pools back from the base. markStatsDirty flags a unit and its holders, and recomputeStats
 * clears the flag of the unit it rebuilds.
 */
#include "units/unit_stats.h"

#include <algorithm>
#include <cmath>

#include "core/call_trace.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

using database::UnitKind;

constexpr int32_t kind(UnitKind k) { return static_cast<int32_t>(k); }

constexpr uint32_t kWeaponContainer = 6;
constexpr uint32_t kEquipmentContainers = 12;  // 0..11; the pack follows
constexpr uint32_t kPackSlots = 16;
constexpr int32_t kTalentAndMasteryIds = 21;  // spell ids 0..20
constexpr float kLowestAttackDelay = 0.15f;

// Level 1 gives the plain base, and each level above it adds perLevel once: base 10 with 2 per
// level is 18 at level 5.
float atLevel(float base, float perLevel, int32_t level) { return base + static_cast<float>(level - 1) * perLevel; }

// Halves go towards positive infinity, not away from zero: 2.5 becomes 3 and -2.5 becomes -2.
int32_t roundHalfUp(float value) { return static_cast<int32_t>(std::floor(value + 0.5f)); }

// This is a range test, so it relies on the weapon kinds lying together in UnitKind from kSword to
// kDagger.
bool isWeaponKind(int32_t baseKind) {
  return baseKind >= kind(UnitKind::kSword) && baseKind <= kind(UnitKind::kDagger);
}

// An elemental or physical magnitude is added in full to each of its kinds, not shared out: 8
// elemental gives 8 fire, 8 cold, 8 poison and 8 lightning. Kinds without a case are ignored. The
// same function fills both the flat sums and the percentage sums.
void addDamage(float* sums, int32_t damageKind, float m) {
  switch (damageKind) {
    case kDamageAny: sums[kSumGeneric] += m; break;
    case kDamageEdged: sums[kSumEdged] += m; break;
    case kDamageBlunt: sums[kSumBlunt] += m; break;
    case kDamageFire: sums[kSumFire] += m; break;
    case kDamageCold: sums[kSumCold] += m; break;
    case kDamageLightning: sums[kSumLightning] += m; break;
    case kDamagePoison: sums[kSumPoison] += m; break;
    case kDamageElemental:
      sums[kSumFire] += m;
      sums[kSumCold] += m;
      sums[kSumPoison] += m;
      sums[kSumLightning] += m;
      break;
    case kDamagePhysical:
      sums[kSumEdged] += m;
      sums[kSumBlunt] += m;
      break;
    default: break;
  }
}

// The subtraction maps a damage kind straight to its place in the sums, so the kinds from
// kDamageFire to kDamageMagic must stay consecutive and in the order of the resistance array.
void addResistance(float* sums, int32_t damageKind, float m) {
  if (damageKind >= kDamageFire && damageKind <= kDamageMagic) {
    sums[damageKind - kDamageFire] += m;  // fire, cold, lightning, poison, magic in kind order
  } else if (damageKind == kDamageElemental || damageKind == kDamageAll) {
    for (uint32_t i = 0; i < kResistedCount; ++i) sums[i] += m;
  }
}

// A type id that the database doesn't know yields a shared default record, so callers can keep a
// reference and need no null test.
const database::UnitTypeRecord& typeOf(const Unit& unit) {
  static const database::UnitTypeRecord kNoType;
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit.spawn.unitTypeId);
  return type ? *type : kNoType;
}

Unit* firstItem(const Unit& unit, uint32_t container) {
  return gUnitTable().unitAt(core::firstItemInContainer(unit.containers[container]));
}

// Each carried item's listed effects of the usages count for the unit.
void applyItemEffects(Unit& unit, const Unit& item, bool equipped) {
  const core::IdArray& list = item.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < list.count; ++i) {
    EffectRecord* record = effectAt(list.items[i]);
    if (!record) continue;
    // Worn items give both their carry and their equip effects, pack items just the carry ones.
    // The record is passed by reference, so a timed effect is marked started on the item's own
    // record while the stats of the unit change.
    if (record->usage == kUsageCarry || (equipped && record->usage == kUsageEquip)) applyEffect(unit, *record);
  }
}

// Applies the passive effects of the learned talents and masteries. A masteries buff in the shrine
// slot raises the level used for the values, but a skill with zero points is skipped first and
// gains nothing from it.
void gatherSkillModifiers(Unit& unit) {
  int32_t masteryRaise = 0;
  if (const EffectRecord* buff = effectAt(unit.effects.special[kShrineBuffSlot])) {
    if (buff->kind == kStatMasteries) masteryRaise = roundHalfUp(buff->magnitude);
  }
  for (int32_t id = 0; id < kTalentAndMasteryIds; ++id) {
    if (unit.skills.levels[id] == 0) continue;
    const database::SpellRecord* spell = database::gDatabase().spellById(id);
    if (!spell) continue;
    const int32_t level = static_cast<int32_t>(unit.skills.levels[id]) + masteryRaise;
    for (const database::EffectDefinition& definition : spell->effects) {
      // Price effects are what using the spell costs, so they must not count as bonuses here.
      if (definition.effectType < 1 || definition.price) continue;
      EffectRecord record;
      record.kind = definition.effectType;
      record.damageKind = definition.damageType;
      record.chance = definition.chance;
      // With a value of 5, a rate of 2, three points in the skill and a raise of 1, the level is 4
      // and the magnitude 5 + 3 * 2 = 11.
      record.magnitude = atLevel(definition.valueAndRate[0], definition.valueAndRate[1], level);
      applyEffect(unit, record);
    }
  }
}

// A weapon held by a weapon held by the unit would recompute without end.
int gWeaponDepth = 0;

// Picks the raw damage range for the primary attack: the weapon's base attack at the weapon's
// level if one is held, otherwise the unit's own attack at its own level. The values left in
// primaryMin and primaryMax are unscaled; rebuildAttacks applies strength and bonuses later.
void gatherWeapon(Unit& unit) {
  UnitCurrentStats& c = unit.current;
  Unit* weapon = firstItem(unit, kWeaponContainer);
  const LevelTriple* damage = &unit.stats.attack;
  int32_t level = unit.spawn.level;
  c.damageType = unit.stats.defaultDamageType;
  if (weapon && weapon != &unit && isWeaponKind(weapon->baseKind)) {
    // The damage type is read from the weapon's current block, which its own rebuild fills, so a
    // dirty weapon is rebuilt first. The depth limit ends the recursion when weapons hold each
    // other, and the type is then taken as it stands.
    if (weapon->current.dirty && gWeaponDepth < 2) {
      ++gWeaponDepth;
      recomputeStats(*weapon);
      --gWeaponDepth;
    }
    damage = &weapon->stats.attack;
    level = weapon->spawn.level;
    c.damageType = weapon->current.damageType;
  }
  c.primaryMin = weaponMinDamage(*damage, level);
  c.primaryMax = weaponMaxDamage(*damage, level);
}

void gatherOwnEffects(Unit& unit) {
  core::IdArray& list = unit.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < list.count;) {
    const EffectRecord* record = effectAt(list.items[i]);
    if (record && record->usage == kUsageCarry) {
      // The index moves by what applyListedEffect returns, so a return of 0 makes the loop read
      // the same position again. The count is also read anew on each turn, which lets the list
      // change during the walk.
      i += static_cast<uint32_t>(applyListedEffect(unit, i));
    } else {
      ++i;
    }
  }
}

void gatherCarriedItems(Unit& unit) {
  // The pack is containers 12 to 27, cut short at kContainerCount.
  for (uint32_t c = kEquipmentContainers; c < kEquipmentContainers + kPackSlots && c < kContainerCount; ++c) {
    const core::IdArray& container = unit.containers[c];
    for (uint32_t i = 0; i < container.count; ++i) {
      const Unit* item = gUnitTable().unitAt(container.items[i]);
      if (item && item != &unit) applyItemEffects(unit, *item, false);
    }
  }
  for (uint32_t c = 0; c < kEquipmentContainers; ++c) {
    const core::IdArray& container = unit.containers[c];
    for (uint32_t i = 0; i < container.count; ++i) {
      const Unit* item = gUnitTable().unitAt(container.items[i]);
      if (!item || item == &unit) continue;
      // Worn armour joins the flat defense sum, so the defense percentage raises it too: base 20,
      // item 30 and 10 percent give 55. Container 6 lies in this range, so a held weapon's effects
      // are applied here and not in gatherWeapon.
      unit.current.modifierSums[kStatDefense] += item->current.armour;
      applyItemEffects(unit, *item, true);
    }
  }
}

// Sets the maxima, regeneration, attack rating and armour. It needs c.level and c.attributes to be
// final, and it copies the current pools from the base block, so a pool change that didn't reach
// the base would be lost here.
void rebuildPools(Unit& unit, const database::UnitTypeRecord& type) {
  UnitBaseStats& b = unit.stats;
  UnitCurrentStats& c = unit.current;
  const float* sums = c.modifierSums;
  const float steps = static_cast<float>(c.level - 1);
  if (unit.baseKind != kPlayerKind) {
    c.health = b.health;
    c.healthRegen = 0.0f;
    b.healthMax = c.healthMax = type.hitpoints[0] + steps * type.hitpoints[1];
    // Rounded half up, so a multiplier of 0.5 on 45 life gives 23. The lower bound of zero keeps a
    // negative value out of the unsigned cast.
    b.experience = static_cast<uint32_t>(std::max(0.0f, std::floor(type.xpmultiplier * c.healthMax + 0.5f)));
    c.mana = b.mana;
    c.manaMax = b.manaMax;
    c.manaRegen = b.manaRegen;
    // A potion's maximum is what it holds now, which replaces the maximum set above for that pool.
    switch (static_cast<UnitKind>(unit.baseKind)) {
      case UnitKind::kPotionHealth: c.healthMax = b.health; break;
      case UnitKind::kPotionStamina: c.staminaMax = b.stamina; break;
      case UnitKind::kPotionMana: c.manaMax = b.mana; break;
      case UnitKind::kPotionRejuv:
        c.healthMax = b.health;
        c.manaMax = b.mana;
        break;
      default: break;
    }
    b.attackRating = type.attackrating[0] + steps * type.attackrating[1];
    b.armour = type.armor[0] + steps * type.armor[1];
  } else {
    const ClassStatMultipliers k = classStatMultipliers(unit.spawn.unitTypeId);
    // Just the points gained over the base attribute count here; the base points themselves add
    // nothing to the pools.
    const float bonusVitality = c.attributes[2] - b.attributes[2];
    const float bonusPower = c.attributes[3] - b.attributes[3];
    c.health = b.health;
    c.stamina = b.stamina;
    c.mana = b.mana;
    b.healthMax = k.lifePerLevel * steps + type.health;
    // Flat additions come first and the percentage raises the whole. A warrior at level 3 with
    // type.health 50, 5 extra vitality and 10 percent gets (4 * 5 + 0 + 54) * 1.1 = 81.4.
    c.healthMax = (k.lifePerVitality * bonusVitality + sums[kStatLifeMax] + b.healthMax) *
                  (1.0f + sums[kStatLifeMaxPct] / 100.0f);
    // There is no base life regeneration for players, so a percentage without a flat bonus still
    // gives zero.
    c.healthRegen = sums[kStatLifeRegen] * (1.0f + sums[kStatLifeRegenPct] / 100.0f);
    b.staminaMax = k.staminaPerLevel * steps + type.stamina;
    c.staminaMax = (k.staminaPerVitality * bonusVitality + sums[kStatStaminaMax] + b.staminaMax) *
                   (1.0f + sums[kStatStaminaMaxPct] / 100.0f);
    // The type's rate is a percentage of the maximum, so staminaMax has to be set first; mana
    // below works alike. The percentage bonus raises just this base part, and the flat bonus is
    // added after it.
    b.staminaRegen = type.staminaRegen / 100.0f * c.staminaMax;
    c.staminaRegen = b.staminaRegen * (1.0f + sums[kStatStaminaRegenPct] / 100.0f) + sums[kStatStaminaRegen];
    b.manaMax = k.manaPerLevel * steps + type.mana;
    c.manaMax =
        (k.manaPerPower * bonusPower + sums[kStatManaMax] + b.manaMax) * (1.0f + sums[kStatManaMaxPct] / 100.0f);
    b.manaRegen = type.manaRegen / 100.0f * c.manaMax;
    c.manaRegen = b.manaRegen * (1.0f + sums[kStatManaRegenPct] / 100.0f) + sums[kStatManaRegen];
    b.attackRating = c.attributes[1] * 5.0f - 35.0f + type.attackrating[0] + steps * type.attackrating[1];
    b.armour = c.attributes[1] * 0.25f;
  }
  // Both branches meet here, so worn armour and effects count for players and other units in the
  // same way.
  c.attackRating = (b.attackRating + sums[kStatAttack]) * (1.0f + sums[kStatAttackPct] / 100.0f);
  c.armour = (b.armour + sums[kStatDefense]) * (1.0f + sums[kStatDefensePct] / 100.0f);
}

void rebuildDelays(Unit& unit, const database::UnitTypeRecord& type) {
  UnitBaseStats& b = unit.stats;
  UnitCurrentStats& c = unit.current;
  const float* sums = c.modifierSums;
  // A filled weapon container decides the speed even if its item or type can't be found. The base
  // delay is then 0 and the lower limit below gives 0.15.
  if (unit.containers[kWeaponContainer].count) {
    const Unit* weapon = firstItem(unit, kWeaponContainer);
    const database::UnitTypeRecord* weaponType =
        weapon ? database::gDatabase().unitTypeById(weapon->spawn.unitTypeId) : nullptr;
    b.attackSpeedDelay = weaponType ? database::speedDelay(weaponType->attackspeed) : 0.0f;
  } else {
    b.attackSpeedDelay = database::speedDelay(type.attackspeed);
  }
  // A higher rate bonus and attributes[1] both shorten the delay: 1.0 with a 20 percent rate and
  // 25 points is 0.8 / 1.25 = 0.64.
  c.attackDelay = std::max(kLowestAttackDelay, b.attackSpeedDelay * (1.0f - sums[kStatAttackRate] / 100.0f) /
                                                   ((c.attributes[1] + 100.0f) / 100.0f));
  // These two unit types have a fixed delay, set after the limit and the bonuses so that neither
  // changes it.
  if (unit.spawn.unitTypeId == 209 || unit.spawn.unitTypeId == 211) c.attackDelay = 5.0f;

  b.itemUseDelay = 0.0f;
  const int32_t slot = selectedQuickItemSlot();
  if (unit.flags.hasInventory && slot >= 0 && slot < static_cast<int32_t>(kPackSlots)) {
    if (const Unit* item = firstItem(unit, kEquipmentContainers + static_cast<uint32_t>(slot))) {
      // The slowest of the item's three delays governs its use. Without an inventory, a valid
      // selected slot or an item in it, the base delay stays 0.
      b.itemUseDelay = std::max({item->current.attackDelay, item->current.recastDelay, item->current.itemUseDelay});
    }
  }
  c.itemUseDelay = b.itemUseDelay * (1.0f - sums[kStatItemUseRate] / 100.0f);
  c.recastDelay = b.recastDelay;
}

// Scales the raw range left by gatherWeapon in place, so it may run just once per gather; a second
// run would apply strength and the bonuses again.
void rebuildAttacks(Unit& unit) {
  const UnitBaseStats& b = unit.stats;
  UnitCurrentStats& c = unit.current;
  const int32_t level = unit.spawn.level;
  // A raw 10 with 20 strength becomes 12, 50 percent makes it 18, and a flat 3 gives 21. The flat
  // part isn't raised by the percentage.
  auto withDamageBonus = [&c](float value) { return value * (1.0f + c.damagePct / 100.0f) + c.damageAdd; };
  const float strength = (c.attributes[0] + 100.0f) / 100.0f;
  c.primaryMin = withDamageBonus(c.primaryMin * strength);
  c.primaryMax = withDamageBonus(c.primaryMax * strength);
  // A damage percentage under -100 turns the factor negative and would swap the two ends, so the
  // maximum is held at the minimum or above.
  if (c.primaryMax < c.primaryMin) c.primaryMax = c.primaryMin;
  const float dexterity = (c.attributes[1] + 100.0f) / 100.0f;
  c.secondaryMin = withDamageBonus(weaponMinDamage(b.thrownAttack, level) * dexterity);
  c.secondaryMax = withDamageBonus(weaponMaxDamage(b.thrownAttack, level) * dexterity);
  c.staminaCost = atLevel(b.staminaCost.base, b.staminaCost.perLevel, level);
  c.manaCost = atLevel(b.manaCost.base, b.manaCost.perLevel, level);
  // rebuildDelays has already written this rebuild's delay. The average hit divided by it is the
  // damage rate: 18 to 24 at 0.5 is 21 / 0.5 = 42.
  const float delay = attackDelay(unit);
  c.primaryDps = (c.primaryMin + c.primaryMax) / 2.0f / delay;
  c.secondaryDps = (c.secondaryMin + c.secondaryMax) / 2.0f / delay;
}

// A skill's damage at a level: its non-price life and regeneration effects.
float skillDamage(int32_t skill, int32_t level) {
  const database::SpellRecord* spell = database::gDatabase().spellById(skill);
  if (!spell) return 0.0f;
  float total = 0.0f;
  for (const database::EffectDefinition& definition : spell->effects) {
    const int32_t k = definition.effectType;
    if (definition.price || (k != kStatLife && k != kStatLifeMax && k != kStatLifeRegen)) continue;
    // The size counts whatever the sign, so values of -6 and -4 add up to 10.
    total += std::fabs(atLevel(definition.valueAndRate[0], definition.valueAndRate[1], level));
  }
  return total;
}

// The two plain attack skills show the weapon's figure. Any other skill shows its own damage times
// the factor, so callers passing 0.5 and 1.5 turn 20 into a range of 10 to 30.
float attackValue(const Unit& unit, int32_t skill, float weaponValue, float factor) {
  if (skill == kMeleeAttackSkill || skill == kRangedAttackSkill) return weaponValue;
  return factor * skillDamage(skill, static_cast<int32_t>(unit.skillLevel(skill)));
}

// The base moves by what was really applied, not by delta: 95 of 100 plus 10 adds 5 to both. If
// the maximum has dropped below the current value, even a positive delta brings it down to the
// maximum. The floor wins over the maximum.
void changePool(float& current, float& base, float max, float floor, float delta) {
  const float old = current;
  current = std::max(std::min(current + delta, max), floor);
  base += current - old;
}

}  // namespace

ClassStatMultipliers classStatMultipliers(int32_t unitTypeId) {
  switch (unitTypeId) {
    // The order in each row is life per level, life per vitality, stamina per level, stamina per
    // vitality, mana per level, mana per power.
    case 136: return {2.0f, 4.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // warrior
    case 137: return {1.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f};  // wizard
    case 138: return {2.0f, 3.0f, 1.0f, 1.5f, 1.5f, 1.5f};  // rogue
    case 139: return {1.5f, 2.0f, 1.0f, 1.0f, 2.0f, 2.0f};  // cleric
    default: return {};
  }
}

int32_t defaultDamageKind(int32_t baseKind) {
  switch (static_cast<UnitKind>(baseKind)) {
    case UnitKind::kSword:
    case UnitKind::kPoleArm:
    case UnitKind::kDagger: return kDamageEdged;
    case UnitKind::kStaff:
    case UnitKind::kShield:
    case UnitKind::kMace:
    case UnitKind::kHammer:
    case UnitKind::kScepter:
    case UnitKind::kWand:
    case UnitKind::kPlayer:
    case UnitKind::kVermin:
    case UnitKind::kAnkleBiter:
    case UnitKind::kMonster: return kDamageBlunt;
    case UnitKind::kAxe: return 3;  // mixed
    case UnitKind::kBow:
    case UnitKind::kCrossbow: return 4;  // point
    default: return -1;
  }
}

bool applyEffect(Unit& unit, EffectRecord& record) {
  // The draw comes before anything is touched, so a failed one leaves the record unstarted. The
  // gather functions come through here too, which means that each rebuild draws again.
  if (core::gRandomChannels().randomUniform(core::kRandomCombat) > record.chance) return false;
  if (record.timed && !record.started) record.started = 1;
  UnitCurrentStats& c = unit.current;
  const float m = record.magnitude;
  const int32_t k = record.kind;
  switch (k) {
    case kStatLevel: c.levelSum += roundHalfUp(m); break;
    case kStatLevelPct: c.modifierSums[k] += static_cast<float>(roundHalfUp(m)); break;
    // Life, stamina and mana change the pools at once and last, while most kinds below just add to
    // sums that the next rebuild clears and collects again.
    case kStatLife: applyDamage(unit, record); break;
    case kStatStamina: changeStamina(unit, m); break;
    case kStatMana: changeMana(unit, m); break;
    case kStatDamage: addDamage(c.damageSums, record.damageKind, m); break;
    case kStatDamagePct: addDamage(c.damagePctSums, record.damageKind, m); break;
    case kStatResistance: addResistance(c.resistanceSums, record.damageKind, m); break;
    case kStatCast: castEffectSpell(unit, record); break;
    case kStatConfuse: c.statusFlags[kConfused] = 1; break;
    case kStatFear:
      // Traps are never frightened; the effect still counts as applied and the function returns
      // true.
      if (unit.baseKind != kind(UnitKind::kTrap)) c.statusFlags[kFeared] = 1;
      break;
    case kStatBlind: c.statusFlags[kBlinded] = 1; break;
    case kStatDeafen: c.statusFlags[kDeafened] = 1; break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case kStatLifeMax:
    case kStatLifeMaxPct:
    case kStatLifeRegen:
    case kStatLifeRegenPct:
    case kStatStaminaMax:
    case kStatStaminaMaxPct:
    case kStatStaminaRegen:
    case kStatStaminaRegenPct:
    case kStatManaMax:
    case kStatManaMaxPct:
    case kStatManaRegen:
    case kStatManaRegenPct:
    case kStatAttack:
    case kStatAttackPct:
    case kStatDefense:
    case kStatDefensePct:
    case kStatAttackRate:
    case kStatCastingRate:
    // The kind itself is the index into modifierSums, so a kind added to this list needs a place
    // in that array.
    case kStatItemUseRate: c.modifierSums[k] += m; break;
    default: break;  // experience, masteries and talents act elsewhere
  }
  return true;
}

// Has to run before each gather, because the gather functions add to whatever the sums hold and
// would otherwise count the bonuses twice. Status flags are not reset here but in recomputeStats.
void clearStatModifiers(Unit& unit) {
  UnitCurrentStats& c = unit.current;
  std::fill(std::begin(c.modifierSums), std::end(c.modifierSums), 0.0f);
  c.levelSum = 0;
  std::fill(std::begin(c.damageSums), std::end(c.damageSums), 0.0f);
  std::fill(std::begin(c.damagePctSums), std::end(c.damagePctSums), 0.0f);
  std::fill(std::begin(c.resistanceSums), std::end(c.resistanceSums), 0.0f);
}

void gatherStatModifiers(Unit& unit) {
  gatherSkillModifiers(unit);
  gatherWeapon(unit);
  gatherOwnEffects(unit);
  gatherCarriedItems(unit);
}

void recomputeStats(Unit& unit) {
  UnitBaseStats& b = unit.stats;
  UnitCurrentStats& c = unit.current;
  const database::UnitTypeRecord& type = typeOf(unit);
  c.level = 1;
  std::fill(std::begin(c.statusFlags), std::end(c.statusFlags), uint8_t{0});
  c.faction = unit.item.faction;
  clearStatModifiers(unit);
  gatherStatModifiers(unit);

  const float* sums = c.modifierSums;
  // The base attributes stay as they are, so the difference between the two blocks is the bonus
  // that rebuildPools uses.
  for (uint32_t i = 0; i < 6; ++i) c.attributes[i] = b.attributes[i] + sums[kStatStrength + i];

  const int32_t level = unit.spawn.level + c.levelSum;
  const float percent = sums[kStatLevelPct];
  int32_t bonus = roundHalfUp(static_cast<float>(level) * percent / 100.0f);
  // A percentage that rounds to nothing still moves the level by one. At level 3, 5 percent is
  // 0.15, rounds to 0 and becomes 1, giving level 4; -5 percent gives level 2.
  if (percent > 0.0f && bonus <= 0) bonus = 1;
  if (percent < 0.0f && bonus >= 0) bonus = -1;
  c.level = level + bonus;

  c.damageAdd = c.damageSums[kSumGeneric];
  c.damagePct = c.damagePctSums[kSumGeneric];
  // The elemental arrays hold poison before lightning, while the resistance sums hold lightning
  // before poison, so one index can't serve for both.
  const uint32_t elemental[4] = {kSumFire, kSumCold, kSumPoison, kSumLightning};
  for (uint32_t i = 0; i < 4; ++i) {
    c.elementalAdds[i] = c.damageSums[elemental[i]];
    c.elementalPcts[i] = c.damagePctSums[elemental[i]];
  }

  rebuildPools(unit, type);
  c.criticalHitChance = unit.baseKind == kPlayerKind ? 0.2f : 0.05f;
  c.attackReach = atLevel(unit.ai.attackReach.base, unit.ai.attackReach.perLevel, unit.spawn.level);
  c.attackArc = atLevel(unit.ai.attackArc.base, unit.ai.attackArc.perLevel, unit.spawn.level);
  rebuildDelays(unit, type);
  rebuildAttacks(unit);

  // Players gain or lose half a point of each resistance per point of attributes[4] away from 10:
  // 30 points give 10.
  const float resist = unit.baseKind == kPlayerKind ? (c.attributes[4] - 10.0f) * 0.5f : 0.0f;
  for (uint32_t i = 0; i < kResistedCount; ++i) c.resistances[i] = resist + c.resistanceSums[i];
  // The style is chosen after the attacks and delays are rebuilt, and not for the local player's
  // unit.
  if (unit.unitClass > 0 && unit.unitId != unitServices().localPlayerId()) c.preferredAttack = chooseCombatStyle(unit);
  // Cleared last, so a mark set on this unit by an effect during the rebuild is dropped as well.
  c.dirty = 0;
}

void markStatsDirty(Unit& unit) {
  constexpr uint32_t kLongestChain = 64;
  const Unit* visited[kLongestChain];
  uint32_t count = 0;
  Unit* at = &unit;
  at->current.dirty = 1;
  // Walks up while the unit is in no room and has a holder: a gem in a sword carried by a player
  // marks all three. The visited list stops the walk when holders form a ring, and its size caps
  // the chain at 64 steps.
  while (at->spawn.roomIndex == -1 && at->spawn.holderId != kNoUnit && count < kLongestChain) {
    visited[count++] = at;
    Unit* holder = gUnitTable().unitAt(at->spawn.holderId);
    if (!holder || std::find(visited, visited + count, holder) != visited + count) return;
    holder->current.dirty = 1;
    at = holder;
  }
}

void changeLife(Unit& unit, float delta) {
  // Life may fall to -100, while mana and stamina stop at zero.
  changePool(unit.current.health, unit.stats.health, unit.current.healthMax, -100.0f, delta);
}

void changeMana(Unit& unit, float delta) {
  changePool(unit.current.mana, unit.stats.mana, unit.current.manaMax, 0.0f, delta);
}

void changeStamina(Unit& unit, float delta) {
  changePool(unit.current.stamina, unit.stats.stamina, unit.current.staminaMax, 0.0f, delta);
}

void tickVitalsAndEffects(Unit& unit) {
  core::recordCallf("tickVitalsAndEffects %d", unit.unitId);
  const float dt = unitServices().frameDelta();
  // Effects are counted down before the regeneration values are read, so what they change already
  // counts in this tick.
  countDownUnitEffects(unit, dt);
  UnitCurrentStats& c = unit.current;
  const bool running = unit.isRunning();
  if (c.healthRegen != 0.0f) changeLife(unit, c.healthRegen * dt);
  if (c.manaRegen != 0.0f) changeMana(unit, c.manaRegen * dt);
  if (c.staminaRegen != 0.0f && !running) changeStamina(unit, c.staminaRegen * dt);
  UnitVitalTimers& t = unit.timers;
  t.rangeTimer -= dt;
  t.lifetimeTimer -= dt;
  t.hitTimer -= dt;
  // Running costs 3 percent of the maximum per unit of frame time and also blocks stamina
  // regeneration above: with 100 stamina and a delta of 0.5 that is 1.5.
  if (running) changeStamina(unit, c.staminaMax * dt * -0.03f);
  // The timer runs down for all units, but just those with a range limit that are still up act on
  // it. The target is cleared first, then the unit either strikes or dies where it is.
  if (unit.lifeState == kLifeUp && t.rangeLimit && t.rangeTimer < 0.0f) {
    unit.spawn.targetUnitId = kNoUnit;
    if (t.strikesAtRangeEnd) {
      performStrike(unit);
    } else {
      playUnitAudible(&unit, 2, 0);  // "warning"
      unit.dropHealthToMinimum();
      enterDead(unit);
    }
  }
}

float primaryAttackMinDamage(const Unit& unit) {
  // Reads the current block without rebuilding it, so the figure is as fresh as the last
  // recomputeStats.
  return attackValue(unit, unit.skills.primaryAttack, unit.current.primaryMin, 0.5f);
}
float primaryAttackMaxDamage(const Unit& unit) {
  return attackValue(unit, unit.skills.primaryAttack, unit.current.primaryMax, 1.5f);
}
float secondaryAttackMinDamage(const Unit& unit) {
  return attackValue(unit, unit.skills.secondaryAttack, unit.current.secondaryMin, 0.5f);
}
float secondaryAttackMaxDamage(const Unit& unit) {
  return attackValue(unit, unit.skills.secondaryAttack, unit.current.secondaryMax, 1.5f);
}

float weaponMinDamage(const LevelTriple& damage, int32_t level) {
  // The third value is a fraction of the damage at that level, taken off here and added for the
  // maximum: 10 with 0.2 gives 8 to 12.
  return atLevel(damage.base, damage.perLevel, level) * (1.0f - damage.third);
}
float weaponMaxDamage(const LevelTriple& damage, int32_t level) {
  return atLevel(damage.base, damage.perLevel, level) * (1.0f + damage.third);
}

}  // namespace units

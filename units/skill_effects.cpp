/*
 * Carries a skill use from its message to effect records on units. applyCastSkill and
 * applyItemSkill find the unit and the spell, run the checks, hand the spell to applySkillEffects
 * for delivery by its spellProp, and then charge the prices. A spell's definitions split on their
 * price mark: applySkillToTarget passes over the priced ones, while canPaySkillCost and
 * applySkillSelfEffects look only at those. The records come from a shared pool that can run out,
 * and each is filled in before its handle goes to addEffectToUnit.
 */
#include "units/skill_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/call_trace.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/spell_record.h"
#include "database/unit_vocabulary.h"
#include "units/effect_kinds.h"
#include "units/skill_deliveries.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {
namespace {

constexpr int32_t kFizzleSound = 2;
// The single-precision machine epsilon. A power or a duration at or below it counts as zero.
constexpr float kEpsilon = 1.1920929e-7f;

// Each use is traced as it arrives, so a session's messages can be followed.
void recordUse(const char* operation, const SkillUseRecord& u) {
  core::recordCallf(
      "%s caster=%d source=%d user=%d target=%d dungeon=%d room=%d skill=%d level=%d position=%g,%g,%g "
      "direction=%g,%g,%g",
      operation, u.caster, u.source, u.user, u.target, u.dungeonIndex, u.roomIndex, u.skillId, u.skillLevel,
      u.position.x, u.position.y, u.position.z, u.direction.x, u.direction.y, u.direction.z);
}

// Each char becomes one UTF-16 unit with no decoding, so the text has to be plain ASCII. The wide
// string dies on return, so the pointer passed on is good only during the call.
void postMessage(const char* text) {
  std::u16string wide(text, text + std::strlen(text));
  unitServices().addMessage(wide.c_str());
}

// The slot of the per-kind damage modifiers, in the order they apply.
struct KindSlot {
  int32_t kind;
  uint32_t slot;
};
// Each kind has one row, so at most one row matches a record. The generic sum has no row because
// makeSourcedEffect applies it to matched and unmatched kinds alike.
constexpr KindSlot kKindSlots[] = {{kDamageEdged, kSumEdged},         {kDamageBlunt, kSumBlunt},
                                   {kDamageFire, kSumFire},           {kDamageCold, kSumCold},
                                   {kDamageLightning, kSumLightning}, {kDamagePoison, kSumPoison}};

// Tests the points first, then consciousness, then level, and spends nothing. An unconscious unit
// is refused without a message. A spell id missing from the database skips the level test. The
// levelFormat text must take exactly one integer, the minimum level.
bool canBuyPoint(Unit& unit, int32_t spellId, uint32_t points, const char* noPoints, const char* levelFormat) {
  if (points == 0) {
    postMessage(noPoints);
    return false;
  }
  if (!isConscious(unit)) return false;
  const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
  if (spell && unit.current.level < spell->minimumLevel) {
    char text[96];
    std::snprintf(text, sizeof text, levelFormat, spell->minimumLevel);
    postMessage(text);
    return false;
  }
  return true;
}

}  // namespace

// Levels count from 1, so the rate is added level - 1 times: {10, 2} gives 10 at level 1 and 16 at
// level 4.
float valueAtLevel(const float* andRate, int32_t level) {
  return andRate[0] + static_cast<float>(level - 1) * andRate[1];
}

// A price is a negative value, compared with the matching pool in unit.stats. A life price of
// {-10, -2} at level 3 comes to -14, so the unit needs at least 14 health, and exactly 14 is
// enough. The minimum level is held against the unit's own level here, not the level of the skill.
bool canPaySkillCost(Unit& unit, const database::SpellRecord& spell, int32_t level) {
  bool payable = unit.current.level >= spell.minimumLevel;
  for (const database::EffectDefinition& d : spell.effects) {
    if (!payable) break;
    if (d.effectType < 1 || !d.price) continue;
    const float v = valueAtLevel(d.valueAndRate, level);
    // A positive value gives to the user instead of taking, so there is nothing to afford.
    if (v > 0.0f) continue;
    switch (d.effectType) {
      case kStatLife: payable = unit.stats.health >= -v; break;
      case kStatStamina: payable = unit.stats.stamina >= -v; break;
      case kStatMana: payable = unit.stats.mana >= -v; break;
      // Only life, stamina and mana can be spent; a price on another stat refuses the skill.
      default: payable = false; break;
    }
  }
  if (!payable) playUiSound(kFizzleSound);
  return payable;
}

// This tests the level of the skill, and canPaySkillCost then tests that of the unit, so both must
// reach the minimum. The early return keeps a refusal to one fizzle sound, and an unconscious unit
// makes none.
bool canUseSkill(Unit& unit, const database::SpellRecord& spell, int32_t level) {
  if (!isConscious(unit)) return false;
  if (level < spell.minimumLevel) {
    playUiSound(kFizzleSound);
    return false;
  }
  return canPaySkillCost(unit, spell, level);
}

// Leaves the source and the timed mark to its callers. The record belongs to the pool, and the
// callers here pass its handle to addEffectToUnit.
EffectRecord* makeEffectFromDefinition(const database::EffectDefinition& d, int32_t level) {
  int32_t handle = -1;
  EffectRecord* r = newEffect(&handle);
  if (!r) return nullptr;
  r->kind = d.effectType;
  r->usage = d.effectUsage;
  r->damageKind = d.damageType;
  r->spellId = d.spell;
  r->permanent = d.permanent ? 1 : 0;
  r->price = d.price ? 1 : 0;
  r->chance = d.chance;
  r->level = level;
  const float value = valueAtLevel(d.valueAndRate, level);
  const float variance = d.valueAndRate[2];
  // The variance is a share of the value: 20 with 0.25 draws between 15 and 25. A negative value
  // turns the bounds round, so -20 passes -15 first and -25 second.
  r->magnitude =
      core::gRandomChannels().randomFloat(core::kRandomCombat, (1.0f - variance) * value, (1.0f + variance) * value);
  r->duration = valueAtLevel(d.durationAndRate, level);
  return r;
}

EffectRecord* makeSourcedEffect(const Unit& source, const database::EffectDefinition& d, int32_t level) {
  EffectRecord* r = makeEffectFromDefinition(d, level);
  if (!r) return nullptr;
  r->sourceUnit = source.unitId;
  r->sourceRoom = source.spawn.roomIndex;
  r->room = source.spawn.roomIndex;
  r->sourceFaction = static_cast<int32_t>(source.item.faction);
  r->sourcePosition = source.spawn.position;
  const UnitCurrentStats& c = source.current;
  // Life is modified whichever its sign, life regeneration only when it drains.
  if (r->kind == kStatLife || (r->kind == kStatLifeRegen && r->magnitude < 0.0f)) {
    for (const KindSlot& k : kKindSlots) {
      if (r->damageKind != k.kind) continue;
      r->magnitude = r->magnitude * (1.0f + c.damagePctSums[k.slot] / 100.0f) + c.damageSums[k.slot];
    }
    // Generic modifiers work on the result of the kind's own, so the two compound. With no flat
    // sums, -20 under 50 percent for its kind and 10 percent generic goes to -30 and then to -33.
    r->magnitude = r->magnitude * (1.0f + c.damagePctSums[kSumGeneric] / 100.0f) + c.damageSums[kSumGeneric];
  }
  return r;
}

void applySkillToTarget(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level, Unit& target,
                        float power) {
  UnitTable& table = gUnitTable();
  // A use without a source, marked -1, falls back on its caster.
  Unit* source = table.unitAt(use.source != -1 ? use.source : use.caster);
  if (!source || !target.flags.takesHitEffects || power <= kEpsilon) return;
  for (const database::EffectDefinition& d : spell.effects) {
    if (d.effectType < 1 || d.price || d.effectUsage == kUsageWeHit) continue;
    const float v = valueAtLevel(d.valueAndRate, level);
    const float duration = valueAtLevel(d.durationAndRate, level);
    // Delivered spells do no harm to the caster's own side.
    if (v < 0.0f && source->item.faction == target.item.faction && spell.spellProp != kDeliverSelf) continue;
    // A shrine's new effect displaces the buff the target already holds in that slot, where -1
    // means empty.
    if (source->baseKind == static_cast<int32_t>(database::UnitKind::kShrine) &&
        target.effects.special[kShrineBuffSlot] != -1) {
      removeUnitEffect(target, target.effects.special[kShrineBuffSlot]);
    }
    EffectRecord* r = makeSourcedEffect(*source, d, level);
    // With the pool full the remaining definitions are dropped, while effects already added stay.
    if (!r) return;
    r->duration = duration;
    // The push time comes from the spell's own duration pair, not from the definition's.
    r->pushTime = valueAtLevel(spell.durationAndRate, level);
    r->timed = duration > kEpsilon ? 1 : 0;
    // Only life harm feels the power and this second roll, which comes on top of the variance. A
    // magnitude of -20 with a roll of 1.2, power 0.5 and stamina 30 of 60 becomes -20 * 1.2 * 0.25
    // = -6.
    if (d.effectType == kStatLife && v < 0.0f) {
      r->magnitude *= core::gRandomChannels().randomFloat(core::kRandomUnit, 0.5f, 1.5f);
      float scaled = power;
      if (d.damageType >= kDamageEdged && d.damageType <= 3) {
        // A tired fighter hits softer; no stamina pool means no tiring.
        const float max = source->current.staminaMax;
        const float fraction = max > 0.0f ? source->current.stamina / max : 1.0f;
        // The floor leaves an exhausted source a twentieth of its harm.
        scaled *= std::max(0.05f, fraction);
      }
      r->magnitude *= scaled;
      r->sourcePosition = source->spawn.position;
      r->room = source->spawn.roomIndex;
    }
    r->sourceUnit = source->unitId;
    r->sourceFaction = static_cast<int32_t>(source->item.faction);
    addEffectToUnit(target, r->handle);
  }
}

// A reduction of 0.25 turns a price of -20 into -15, and 1 makes it zero. A full pool ends the
// charging early.
void applySkillSelfEffects(Unit& user, const database::SpellRecord& spell, int32_t level, float reduction) {
  for (const database::EffectDefinition& d : spell.effects) {
    if (d.effectType < 1 || !d.price) continue;
    EffectRecord* r = makeEffectFromDefinition(d, level);
    if (!r) return;
    r->magnitude *= 1.0f - reduction;
    addEffectToUnit(user, r->handle);
  }
}

// The self delivery lands on the use's source, which need not be its user. If the source or target
// unit is gone, nothing is delivered, yet the callers still go on to the prices.
void applySkillEffects(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level) {
  UnitTable& table = gUnitTable();
  switch (spell.spellProp) {
    case kDeliverSelf:
      if (Unit* source = table.unitAt(use.source)) applySkillToTarget(use, spell, level, *source, 1.0f);
      break;
    case kDeliverLocal: applySkillInArc(use, spell, level); break;
    case kDeliverCloud: summonSkillUnit(use, spell); break;
    case kDeliverBolt:
    case kDeliverBoltFlash:
    case kDeliverBoltCloud: fireSkillProjectile(use, spell); break;
    case kDeliverBomb: throwSkillUnit(use, spell); break;
    case kDeliverTarget:
      if (Unit* target = table.unitAt(use.target)) applySkillToTarget(use, spell, level, *target, 1.0f);
      break;
    case kDeliverSummon: summonSkillFan(use, spell); break;
    default: break;  // party, room, beam, area, mines, flasks, touch and swing deliver nothing
  }
}

// A flash bolt's reach is read from the spell's duration pair. Other kinds, the cloud bolt
// included, use the range pair, apart from the plain bolt with its fixed zero.
float skillReachAtLevel(const database::SpellRecord& spell, int32_t level) {
  if (spell.spellProp == kDeliverBolt) return 0.0f;
  if (spell.spellProp == kDeliverBoltFlash) return valueAtLevel(spell.durationAndRate, level);
  return valueAtLevel(spell.rangeAndRate, level);
}

bool canBuyTalent(Unit& unit, int32_t spellId) {
  return canBuyPoint(unit, spellId, unit.skills.talentPoints, "No talent points to spend",
                     "You must be level %d to buy this talent");
}

bool canBuyMastery(Unit& unit, int32_t spellId) {
  return canBuyPoint(unit, spellId, unit.skills.masteryPoints, "No mastery points to spend",
                     "You must be level %d to buy this mastery");
}

// False means only that the caster is not in the unit table; an unknown spell or a refused cast
// still returns true. Prices are added after the delivery, so the stamina fraction read in
// applySkillToTarget does not yet include them.
bool applyCastSkill(const SkillUseRecord& use) {
  recordUse("applyCastSkill", use);
  Unit* caster = gUnitTable().unitAt(use.caster);
  if (!caster) return false;
  const database::SpellRecord* spell = database::gDatabase().spellById(use.skillId);
  if (!spell || !canUseSkill(*caster, *spell, use.skillLevel)) return true;
  // Set before the delivery so that the flag is already up while the skill takes effect.
  if (use.skillId >= 27 && use.skillId <= 29) caster->strike.skill27Strike = 1;
  applySkillEffects(use, *spell, use.skillLevel);
  caster->ai.recastTimer = spell->repeatDelay;
  applySkillSelfEffects(*caster, *spell, use.skillLevel, 0.0f);
  return true;
}

// When caster and source are the same unit, the user is checked and charged as in a cast. When
// they differ, the skill is delivered with neither check nor price. The return value follows
// applyCastSkill: false only for a missing user.
bool applyItemSkill(const SkillUseRecord& use) {
  recordUse("applyItemSkill", use);
  UnitTable& table = gUnitTable();
  Unit* user = table.unitAt(use.user);
  if (!user) return false;
  const database::SpellRecord* spell = database::gDatabase().spellById(use.skillId);
  if (!spell) return true;
  const bool casterIsSource = use.caster == use.source;
  if (casterIsSource && !canUseSkill(*user, *spell, use.skillLevel)) return true;
  // The delay falls on the source, not the user, and is skipped if the source is no longer in the
  // table.
  if (Unit* source = table.unitAt(use.source)) source->ai.recastTimer = spell->repeatDelay;
  applySkillEffects(use, *spell, use.skillLevel);
  if (casterIsSource) applySkillSelfEffects(*user, *spell, use.skillLevel, 0.0f);
  return true;
}

}  // namespace units

/*
 * Checks whether a cast may start, works out its level and sends it through skillCastSeams(); no
 * spell effect is applied here. castSelectedSkill serves a unit's chosen skill, castEffectSpell
 * the spell named by an effect record, and useItemSpells the spell list of a unit type. The first
 * two respect ai.recastTimer, but only castSelectedSkill restarts it.
 */
#include "units/skill_casting.h"

#include <cmath>

#include "core/call_trace.h"
#include "database/dbase.h"
#include "database/spell_record.h"
#include "database/unit_type_record.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/skill_cast_seams.h"
#include "units/skill_effects.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/registry/dungeon_registry.h"

namespace units {
namespace {

constexpr int32_t kFizzleSound = 2;
constexpr int32_t kWarningSound = 2;
constexpr int32_t kHowlSound = 46;
constexpr int32_t kAnimHowl = 6;
constexpr int32_t kAnimBash = 8;
constexpr int32_t kAnimParry = 9;
constexpr float kParryStep = 1.5f;

// The shrine buff's extra levels; false when the slot names a record that
// is gone, which cancels the cast.
bool addTalentBuff(const Unit& unit, int32_t& level) {
  const int32_t handle = unit.effects.special[kShrineBuffSlot];
  if (handle == -1) return true;
  const EffectRecord* buff = effectAt(handle);
  if (!buff) return false;
  // Adding a half before the floor rounds to the nearest whole level: 1.5 gives 2 and 2.4 gives 2.
  if (buff->kind == kStatTalents) level += static_cast<int32_t>(std::floor(buff->magnitude + 0.5f));
  return true;
}

void actOutSkill(Unit& unit, int32_t skill) {
  switch (skill) {
    case 21:
    case 22:
    case 23:
      unit.playUnitAnimation(kAnimHowl, false);
      playUnitAudible(&unit, kHowlSound, 0);
      break;
    case 27:
    case 28: unit.playUnitAnimation(kAnimBash, false); break;
    case 31:
    case 32: {
      unit.playUnitAnimation(kAnimParry, false);
      // Parrying drops the target and steps back 1.5 against the facing. At the origin, facing
      // (0,0,1), the goal is (0,0,-1.5).
      unit.spawn.targetUnitId = kNoUnit;
      const core::Vector3 f = unit.unitFacingDirection();
      const core::Vector3& p = unit.spawn.position;
      unit.setGoalPoint({p.x - kParryStep * f.x, p.y - kParryStep * f.y, p.z - kParryStep * f.z}, true);
      break;
    }
    default: break;
  }
}

}  // namespace

void castSelectedSkill(Unit& unit) {
  core::recordCallf("castSelectedSkill unit=%d", unit.unitId);
  const int32_t skill = unit.skills.selectedSkill;
  if (!isConscious(unit) || skill == -1 || skill == kMeleeAttackSkill || skill == kRangedAttackSkill) return;
  if (unit.ai.recastTimer > 0.0f) return;
  const database::SpellRecord* spell = database::gDatabase().spellById(skill);
  if (!spell) return;
  int32_t level = static_cast<int32_t>(unit.skillLevel(skill));
  // The cost is judged at the unit's own level; the shrine buff raises only the level that is
  // sent.
  if (!canPaySkillCost(unit, *spell, level)) return;
  if (!addTalentBuff(unit, level)) return;
  const world::DungeonRegistry& registry = world::gDungeonRegistry();
  if (!registry.current()) return;
  skillCastSeams().sendSkillUse(unit.unitId, registry.currentIndex, unit.spawn.roomIndex, skill, level,
                                unit.spawn.position, unit.unitFacingDirection(), unit.spawn.targetUnitId);
  // Reached only once the send has been made, so a cast refused above costs no delay and plays no
  // animation.
  unit.ai.recastTimer = unit.current.recastDelay;
  actOutSkill(unit, skill);
}

void castEffectSpell(Unit& unit, EffectRecord& record) {
  if (record.spellId == -1 || isKnockedOutOrDead(unit) || unit.ai.recastTimer > 0.0f) return;
  const database::SpellRecord* spell = database::gDatabase().spellById(record.spellId);
  if (!spell) return;
  // For stacked units an empty stack fizzles; otherwise one piece is used up for this cast.
  if (unit.flags.hasStack) {
    if (unit.spawn.stackCount == 0) {
      playUiSound(kFizzleSound);
      return;
    }
    --unit.spawn.stackCount;
  }
  const int32_t level = record.level < 0 ? unit.current.level : record.level;
  // A carried unit casts in its holder's name. If the holder is not in the table, the unit casts
  // for itself.
  Unit* holder = unit.spawn.holderId != kNoUnit ? gUnitTable().unitAt(unit.spawn.holderId) : nullptr;
  Unit& caster = holder ? *holder : unit;
  // Only a unit casting for itself must be able to pay; a holder is not checked.
  if (&caster == &unit && !canPaySkillCost(unit, *spell, level)) {
    playUnitAudible(&unit, kWarningSound, 0);
    return;
  }
  // A unit without a room of its own borrows the caster's. Position, facing and target still come
  // from the unit itself.
  const int32_t room = unit.spawn.roomIndex != -1 ? unit.spawn.roomIndex : caster.spawn.roomIndex;
  skillCastSeams().sendItemSkillUse(caster.unitId, unit.unitId, caster.unitId, world::gDungeonRegistry().currentIndex,
                                    room, record.spellId, level, unit.spawn.position, unit.unitFacingDirection(),
                                    unit.spawn.targetUnitId);
}

bool useItemSpells(Unit& user, Unit& item) {
  if (isKnockedOutOrDead(user)) return false;
  if (user.flags.hasStack && item.spawn.stackCount == 0) {
    playUiSound(kFizzleSound);
    return false;
  }
  // A negative item level means the user's level applies.
  const int32_t level = item.current.level < 0 ? user.current.level : item.current.level;
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(item.spawn.unitTypeId);
  if (!type) return true;
  for (const int32_t spellId : type->spell) {
    // Negative entries are empty slots. They are skipped, not taken as the end, so later spells
    // are still cast.
    if (spellId <= -1) continue;
    skillCastSeams().sendItemSkillUse(user.unitId, item.unitId, user.unitId, world::gDungeonRegistry().currentIndex,
                                      user.spawn.roomIndex, spellId, level, user.spawn.position,
                                      user.unitFacingDirection(), user.spawn.targetUnitId);
  }
  return true;
}

}  // namespace units

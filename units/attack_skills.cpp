/*
 * Turns a skill id into a command message, a reach and arc, a delay, or a yes or no about the
 * weapon in hand. Melee and ranged attacks take their figures from the unit or from constants,
 * other skills from their spell record, and the quick item from the spells of the item in the
 * chosen pack slot. The item use and recast delays are also written back into the unit, so those
 * calls change it while the others only read it. Arcs are in radians.
 */
#include "units/attack_skills.h"

#include <cfloat>
#include <cmath>

#include "database/dbase.h"
#include "units/effect_kinds.h"
#include "units/inventory.h"
#include "units/skill_effects.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kMeleeMessage = 48;
constexpr uint32_t kQuickItemMessage = 49;
constexpr uint32_t kRangedMessage = 50;
constexpr uint32_t kCastMessage = 52;
constexpr int32_t kTalentSpell = 0;
constexpr int32_t kSpellSpell = 2;
constexpr float kTiredBelow = 0.3f;

// With no weapon unit found the kind is -1, and canUseWeaponSkill goes on to judge the unit by its
// damage type.
int32_t weaponKind(const Unit& unit) {
  const Unit* weapon = gUnitTable().unitAt(firstItemInContainer(unit, kWeaponContainer));
  return weapon ? weapon->baseKind : -1;
}

// The smallest reach and arc over the quick item's spells.
bool quickItemReach(const Unit& unit, float& reach, float& arc) {
  const int32_t slot = unitServices().quickItemChoice();
  if (slot < 0 || slot >= static_cast<int32_t>(kPackContainerCount)) return false;
  const Unit* item = gUnitTable().unitAt(firstItemInContainer(unit, kFirstPackContainer + static_cast<uint32_t>(slot)));
  if (!item) return false;
  // An item with a negative level uses the level of the unit that holds it.
  const int32_t level = item->current.level >= 0 ? item->current.level : unit.current.level;
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(item->spawn.unitTypeId);
  // Both start at their upper limits so that the first usable spell replaces them; reaches of 8
  // and 5 leave 5. Values at or below kEpsilon are skipped. If no spell has a reach, it stays
  // FLT_MAX and the last test returns false, so the outputs mean nothing after a false result.
  reach = FLT_MAX;
  arc = kPi;
  if (type) {
    for (int32_t spellId : type->spell) {
      const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
      if (!spell) continue;
      const float r = valueAtLevel(spell->rangeAndRate, level);
      const float a = valueAtLevel(spell->angleAndRate, level);
      if (r > kEpsilon && r < reach) reach = r;
      if (a > kEpsilon && a < arc) arc = a;
    }
  }
  return reach > kEpsilon && reach < FLT_MAX;
}

}  // namespace

void requestSkillUse(const Unit&, int32_t skillId) {
  UnitClientSlots* slots = unitClientSlots();
  if (skillId == kQuickItemSkill) {
    const int32_t choice = unitServices().quickItemChoice();
    if (choice < 0) {
      playUiSound(kInvalidAttackSound);
    } else if (slots) {
      slots->sendUnitCommand(kQuickItemMessage, choice);
    }
    return;
  }
  // Without client slots the request is dropped silently.
  if (!slots) return;
  if (skillId == kMeleeAttackSkill) {
    slots->sendCommand(kMeleeMessage);
  } else if (skillId == kRangedAttackSkill) {
    slots->sendCommand(kRangedMessage);
  } else {
    // The cast message carries no skill id, unlike the quick item's, which carries the slot
    // choice.
    slots->sendCommand(kCastMessage);
  }
}

bool skillRangeAndArc(const Unit& unit, int32_t skillId, float& reach, float& arc) {
  reach = 0.0f;
  arc = 0.0f;
  if (skillId == kMeleeAttackSkill || skillId == 27) {
    reach = unit.current.attackReach;
    arc = unit.current.attackArc;
    return true;
  }
  if (skillId == kRangedAttackSkill) {
    reach = kRangedAttackReach;
    arc = kRangedAttackArc;
    return true;
  }
  if (skillId == kQuickItemSkill) return quickItemReach(unit, reach, arc);
  if (skillId == 31 || skillId == 32 || skillId < 0 || skillId >= static_cast<int32_t>(kSkillCount)) return false;
  const database::SpellRecord* spell = database::gDatabase().spellById(skillId);
  if (!spell || (spell->spellType != kTalentSpell && spell->spellType != kSpellSpell)) return false;
  // Talent spells scale with the unit's level in that skill, the other accepted type with the
  // unit's own level.
  const int32_t level =
      spell->spellType == kTalentSpell ? static_cast<int32_t>(unit.skillLevel(skillId)) : unit.current.level;
  reach = valueAtLevel(spell->rangeAndRate, level);
  arc = valueAtLevel(spell->angleAndRate, level);
  return reach > kEpsilon;
}

float attackDelay(const Unit& unit) {
  const float delay = unit.current.attackDelay;
  // Only the local player tires. The kNoUnit test keeps a unit without an id from matching a
  // player id that is itself kNoUnit.
  if (unit.unitId == kNoUnit || unit.unitId != unitServices().localPlayerId()) return delay;
  // A maximum of 0 or less says nothing of tiredness.
  if (unit.current.staminaMax <= 0.0f) return delay;
  const float rested = unit.current.stamina / unit.current.staminaMax;
  // The factor falls in a straight line from 3 at empty stamina to 1 at 0.3, so the delay doesn't
  // jump at the threshold. At 0.15 it is 3 - 1 = 2, and a delay of 1.0 becomes 2.0.
  return rested < kTiredBelow ? delay * (3.0f - 6.6666665f * rested) : delay;
}

float baseAttackDelay(const Unit& unit) { return unit.stats.attackSpeedDelay; }

float itemUseDelay(Unit& unit) {
  // The modifier sum is a percentage: 25 turns a base delay of 2.0 into 1.5.
  unit.current.itemUseDelay = (1.0f - unit.current.modifierSums[kStatItemUseRate] * 0.01f) * unit.stats.itemUseDelay;
  return unit.current.itemUseDelay;
}

float baseRecastDelay(Unit& unit) {
  const int32_t skill = unit.skills.selectedSkill;
  // The weapon actions and an empty selection skip the lookup, which leaves their recast delay at
  // 0.
  const database::SpellRecord* spell =
      skill == -1 || skill == kMeleeAttackSkill || skill == kRangedAttackSkill || skill == kQuickItemSkill
          ? nullptr
          : database::gDatabase().spellById(skill);
  unit.stats.recastDelay = spell ? spell->repeatDelay : 0.0f;
  return unit.stats.recastDelay;
}

float recastDelay(Unit& unit) {
  unit.current.recastDelay = baseRecastDelay(unit) * (1.0f - unit.current.modifierSums[kStatCastingRate] * 0.01f);
  return unit.current.recastDelay;
}

bool canUseWeaponSkill(const Unit& unit, int32_t skillId) {
  using database::UnitKind;
  const int32_t w = weaponKind(unit);
  const bool notEdged = unit.current.damageType != kDamageEdged;
  const bool swordOrAxe = w == static_cast<int32_t>(UnitKind::kSword) || w == static_cast<int32_t>(UnitKind::kAxe);
  const bool staff = w == static_cast<int32_t>(UnitKind::kStaff);
  switch (skillId) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: return true;
    // Each skill from 9 to 13 drops one condition of the skill before it: the mace, the staff,
    // damage that isn't edged, then the sword. A staff with edged damage therefore passes 9 and 10
    // but fails 11.
    case 9: return w == static_cast<int32_t>(UnitKind::kMace) || staff || notEdged || swordOrAxe;
    case 10: return staff || notEdged || swordOrAxe;
    case 11: return notEdged || swordOrAxe;
    case 12: return swordOrAxe;
    case 13: return w == static_cast<int32_t>(UnitKind::kAxe);
    default: return false;
  }
}

bool withinAttackArc(const Unit& unit, const core::Vector3& point) {
  const float arc = unit.current.attackArc;
  // An arc this close to kPi, or wider, counts as all round, so even a point behind the unit
  // passes.
  if (arc > kPi - 0.1f) return true;
  const float dx = point.x - unit.spawn.position.x;
  const float dz = point.z - unit.spawn.position.z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  // A point this near has no dependable direction, and leaving here also avoids a division by zero
  // below.
  if (distance <= 0.1f) return true;
  core::Vector3 forward{};
  unit.unitForwardVector(forward);
  const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
  if (length <= 0.0f) return false;
  const float cosine = (forward.x * dx + forward.z * dz) / (length * distance);
  // The arc is the full width, so half of it lies on each side of forward: an arc of 1.0 accepts
  // points less than 0.5 radians off. A smaller angle has the larger cosine, hence the
  // greater-than.
  return cosine > std::cos(arc * 0.5f);
}

bool canFireActiveWeapon(const Unit& unit) {
  const Unit* weapon = gUnitTable().unitAt(firstItemInContainer(unit, kWeaponContainer));
  return weapon && weapon->hasThrownAttack();
}

}  // namespace units

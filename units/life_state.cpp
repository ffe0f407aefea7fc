/*
 * Turns a unit's current health into its life state and applies what a change of state brings. A
 * player whose health falls below 0 is knocked out and recovers on a timer to half the maximum;
 * other kinds go straight to dead, which counts a monster's death in its dungeon or opens a
 * container. updateLifeState settles the state first and then compares it with the one found on
 * entry, so messages and penalties come once per change. Experience for a kill is paid by a
 * separate call that reads the unit's last attacker.
 */
#include "units/life_state.h"

#include <algorithm>
#include <cmath>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace units {

namespace {

using database::UnitKind;

constexpr uint32_t kMsgAwardExperience = 70;
constexpr uint32_t kMsgStartRobbing = 105;
constexpr uint32_t kFactionMonsters = 2;
constexpr float kKnockOutTime = 10.0f;

bool isKind(const Unit& unit, UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

// Percent of life left. Without a life maximum a unit below 0 still counts
// as fallen instead of comparing NaN.
float lifePercent(const Unit& unit) {
  const float max = unit.current.healthMax;
  if (max <= 0.0f) return unit.current.health < 0.0f ? -1.0f : 0.0f;
  return 100.0f * unit.current.health / max;
}

// A tenth of the amount, rounded, at least 1 and at most what there is.
uint32_t tenthOf(uint32_t held) {
  // 26 held gives floor(3.1) = 3; 4 held gives 0, which is raised to 1. The cap by held keeps 0 at
  // 0, so the callers can subtract without wrapping below zero.
  const double n = std::floor(static_cast<double>(held) * 0.1 + 0.5);
  return std::min<uint32_t>(std::max<uint32_t>(static_cast<uint32_t>(n), 1u), held);
}

void say(const char16_t* format, uint32_t n) {
  char16_t text[256];
  core::formatString(text, 256, format, static_cast<int32_t>(n));
  unitServices().addMessage(text);
}

void payKnockOutPenalties(Unit& unit) {
  unitServices().addMessage(u"You've been knocked out");
  unit.removeShrineBuff();
  const uint32_t gold = tenthOf(unit.gold);
  if (gold > 0) {
    say(u"%d of your gold pieces vanish", gold);
    unit.gold -= gold;
  }
  const uint32_t xp = tenthOf(unit.stats.experience);
  if (xp > 0) {
    say(u"%d of your experience points vanish", xp);
    unit.stats.experience -= xp;
  }
  const Unit* attacker = gUnitTable().unitAt(unit.refs.lastAttacker);
  if (attacker && attacker->item.faction == kFactionMonsters) {
    if (UnitClientSlots* client = unitClientSlots()) client->sendUnitCommand(kMsgStartRobbing, attacker->unitId);
  }
}

}  // namespace

void updateLifeState(Unit& unit) {
  core::recordCallf("updateLifeState %d", unit.unitId);
  const uint32_t prev = unit.lifeState;
  const float pct = lifePercent(unit);
  if (isKind(unit, UnitKind::kPlayer)) {
    // The test is strict: a player at exactly 0 health is still up.
    if (unit.lifeState == kLifeUp && pct < 0.0f) {
      unit.lifeState = kLifeKnockedOut;
      // Recovery below reads this as the time left and depends on it running down from 10; this
      // function only sets and reads it.
      unit.ai.behaviorTimer = kKnockOutTime;
      unit.flags.selfPropelled = 0;
      unit.flags.collides = 0;
      // Goal and target move to where the unit lies, so no earlier movement or attack order stays
      // in these fields.
      unit.spawn.goalPoint = unit.spawn.position;
      unit.spawn.targetPoint = unit.spawn.position;
      unit.spawn.targetUnitId = kNoUnit;
    } else if (unit.lifeState == kLifeKnockedOut) {
      if (pct < 50.0f) {
        const float dt = unitServices().frameDelta();
        // Health follows the timer alone: with a maximum of 200 and 4 left, it is 6 * 0.1 * 200 *
        // 0.5 = 60. It is overwritten on each call, so damage or small heals in between do not add
        // up.
        const float life = (kKnockOutTime - unit.ai.behaviorTimer) * 0.1f * unit.current.healthMax * 0.5f;
        unit.stats.health = life;
        unit.current.health = life;
        changeMana(unit, dt * unit.current.manaRegen * 3.0f);
        changeStamina(unit, dt * unit.current.staminaRegen * 2.0f);
      } else {
        // The percentage was taken on entry, so the player gets up one call after the ramp has
        // written half the maximum.
        unit.lifeState = kLifeUp;
      }
    }
  } else if (pct < 0.0f && unit.lifeState != kLifeDead) {
    // The check for kLifeDead above lets the death count or the opening happen only once per
    // death.
    unit.lifeState = kLifeDead;
    if (isKind(unit, UnitKind::kAnkleBiter) || isKind(unit, UnitKind::kMonster)) {
      if (world::DungeonInstance* dungeon = world::dungeonAt(unit.spawn.dungeonIndex)) dungeon->countMonsterDeath();
    } else if (isKind(unit, UnitKind::kContainer)) {
      openContainer(unit, unit.refs.lastAttacker);
    }
  }
  if (isKind(unit, UnitKind::kPlayer)) {
    if (unit.lifeState == kLifeKnockedOut && prev == kLifeUp) {
      payKnockOutPenalties(unit);
    } else if (unit.lifeState == kLifeDead && prev != kLifeDead) {
      unitServices().addMessage(u"You've been killed");
      unit.flags.selfPropelled = 0;
    } else if (unit.lifeState == kLifeUp && prev != kLifeUp) {
      unitServices().addMessage(u"You come to your senses");
      unit.flags.selfPropelled = 1;
      unit.flags.collides = 1;
    }
  }
  if (unit.lifeState != prev) markStatsDirty(unit);
}

void awardKillExperience(Unit& unit) {
  // Set before the checks, so a kill that pays nobody is marked too. It is not tested here;
  // keeping the payment single is up to the caller.
  unit.item.killExperienceAwarded = 1;
  Unit* attacker = gUnitTable().unitAt(unit.refs.lastAttacker);
  if (!attacker || !isKind(*attacker, UnitKind::kPlayer) || unit.item.faction != kFactionMonsters) return;
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit.spawn.unitTypeId);
  if (!type) return;
  // Level 1 adds nothing to the base. With hitpoints 20 and 5, level 3 and multiplier 1.5, the
  // result is (20 + 2 * 5) * 1.5 = 45 points.
  const float level = static_cast<float>(unit.current.level - 1);
  const float xp = std::max((type->hitpoints[0] + level * type->hitpoints[1]) * type->xpmultiplier, 1.0f);
  const int32_t points = static_cast<int32_t>(std::floor(xp + 0.5f));
  if (UnitClientSlots* client = unitClientSlots())
    client->sendValueCommand(kMsgAwardExperience, attacker->unitId, points);
  ++attacker->strike.killCount;
}

}  // namespace units

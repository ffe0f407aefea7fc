/*
 * Drives a unit that is fighting a target: where it goes and looks, when it attacks and when the
 * blow is resolved. chooseCombatStyle stores a style in aiExtra, and runEngage reads it to pick
 * close, ranged or summoning movement. Starting an attack sets attackTimer to the attack delay and
 * marks the strike pending; as the timer runs down, runAttack resolves the strike and fits the
 * animation to it. A target in another room is handled through the route's waypoint and a position
 * converted to the unit's room.
 */
#include "units/engage.h"

#include <cfloat>
#include <cmath>

#include "core/vector_math.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "units/attack_actions.h"
#include "units/attack_skills.h"
#include "units/effect_pool.h"
#include "units/line_of_sight.h"
#include "units/unit.h"
#include "units/unit_effects.h"
#include "units/unit_physics.h"
#include "units/unit_routes.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room_units.h"

namespace units {

namespace {

using core::Vector3;

constexpr int32_t kAnimWalk = 2;
constexpr uint32_t kWeaponContainer = 6;
constexpr int32_t kStrikeStartEvent = 5;
constexpr int32_t kStrikeEndEvent = 6;
// The player's strike window, for attack animations that do not mark theirs.
constexpr float kDefaultStrikeStart = 0.465f;
constexpr float kDefaultStrikeEnd = 0.6f;
constexpr float kArcAllRound = 3.0415928f;

const Unit* wieldedItem(const Unit& unit) {
  const core::IdArray& weapon = unit.containers[kWeaponContainer];
  return weapon.count > 0 ? gUnitTable().unitAt(weapon.items[0]) : nullptr;
}

bool castsSpellEffect(const Unit& unit) {
  const core::IdArray& active = unit.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < active.count; ++i) {
    const EffectRecord* r = effectAt(active.items[i]);
    if (r && r->kind == kEffectCast) return true;
  }
  return false;
}

bool isMeleeWeaponKind(int32_t kind) {
  switch (static_cast<database::UnitKind>(kind)) {
    case database::UnitKind::kSword:
    case database::UnitKind::kStaff:
    case database::UnitKind::kPoleArm:
    case database::UnitKind::kMace:
    case database::UnitKind::kHammer:
    case database::UnitKind::kScepter:
    case database::UnitKind::kWand:
    case database::UnitKind::kAxe:
    case database::UnitKind::kDagger: return true;
    default: return false;
  }
}

// Compares with foot only; fliesHigh also asks for more force than sliding, so a unit can count as
// a flier in close combat without hovering in the other styles.
bool isFlier(const Unit& unit) { return unit.motion.driveForces[kModeFly] > unit.motion.driveForces[kModeFoot]; }

bool fliesHigh(const Unit& unit) {
  const float* f = unit.motion.driveForces;
  return f[kModeFly] > f[kModeFoot] && f[kModeFly] > f[kModeSlide];
}

// The visualID of the type's first spell serves as the unit type it summons; -1, when there is
// none, counts as no companions.
int32_t summonedType(const Unit& unit) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit.spawn.unitTypeId);
  const database::SpellRecord* spell = type ? database::gDatabase().spellById(type->spell[0]) : nullptr;
  return spell ? spell->visualID : -1;
}

int32_t companionsInRoom(const Unit& unit, int32_t unitTypeId) {
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  const world::Room* room = dungeon ? world::roomAt(dungeon, unit.spawn.roomIndex) : nullptr;
  return room && unitTypeId >= 0 ? world::countRoomUnitsOfType(*room, unitTypeId) : 0;
}

// A strike whose window fell between two frames (its start within the last
// step before the timer ran out) is resolved before the next attack begins,
// so that no blow is lost.
void resolvePendingStrike(Unit& unit) {
  if (!unit.strike.pending) return;
  unit.strike.landed = performStrike(unit) ? 1 : 0;
  unit.strike.pending = 0;
  unit.strike.skillStrike = 0;
}

void startAttackTimer(Unit& unit) {
  unit.ai.attackTimer = attackDelay(unit);
  unit.strike.pending = 1;
}

// The direction from the unit toward the target, the unit's facing when
// they stand at one point.
Vector3 directionTo(const Unit& unit, const Vector3& target) {
  const Vector3 d = core::vectorDifference(target, unit.spawn.position);
  const float length = core::vectorLength(d);
  if (length > kPhysicsTolerance) return core::scaledVector(d, 1.0f / length);
  return unit.unitFacingDirection();
}

// The unit closes to the strike distance and swings from further out. Unarmed with reach 2 it
// stands at 1 and attacks once d less the target's radius is under 2; a weapon of reach 1.5 makes
// these 2.75 and 4.5. A larger contact distance raises both.
void engageClose(Unit& unit, const Unit& target, const Vector3& at, const Vector3& waypoint, float d, float contact) {
  const float reach = unit.current.attackReach;
  float strike = reach * 0.5f;
  float swing = reach;
  if (const Unit* weapon = wieldedItem(unit)) {
    const float w =
        weapon->ai.attackReach.base + static_cast<float>(weapon->spawn.level - 1) * weapon->ai.attackReach.perLevel;
    strike = w * 0.5f + reach;
    swing = w + reach;
  }
  strike = std::max(strike, contact);
  Vector3 goal = waypoint;
  bool hold = false;
  if (d < strike && lineOfSight(unit, target)) {
    // A unit nearer than strike is sent back to that distance from the target.
    goal = core::vectorDifference(at, core::scaledVector(directionTo(unit, unit.aiExtra.lastTargetPosition), strike));
    goal.y = std::min(goal.y, at.y + 1.0f);
    hold = true;
  }
  if (isFlier(unit)) {
    const float health =
        unit.current.healthMax > kPhysicsTolerance ? unit.current.health / unit.current.healthMax : 0.0f;
    // A hurt flier sinks: at full health it aims 0.5 of the target's height above the target's
    // position, at half health 0.2, near death slightly below it.
    goal.y = at.y + (health * 0.6f - 0.1f) * target.motion.height;
  }
  unit.setGoalPoint(goal, hold);
  if (unit.ai.attackTimer < 0.0f && d - target.motion.radius < swing * 0.5f + strike) {
    // Resolving sets landed and clears pending, so it has to precede the new values below.
    resolvePendingStrike(unit);
    unit.ai.attackTimer = attackDelay(unit);
    unit.playUnitAnimation(kAnimAttack, false);
    unit.setAnimationTime(0.0f, true);
    emitNoise(unit.spawn.position, 2.0f, unit.unitId, unit.spawn.roomIndex);
    unit.strike.pending = 1;
    unit.strike.landed = 0;
  }
}

void engageRanged(Unit& unit, const Unit& target, const Vector3& waypoint, float d) {
  const Vector3 last = unit.aiExtra.lastTargetPosition;
  const bool sees = lineOfSight(unit, target);
  Vector3 goal = waypoint;
  bool hold = false;
  if (d < unit.current.attackReach && sees) {
    goal = unit.spawn.position;
    hold = true;
  }
  if (fliesHigh(unit)) goal.y = last.y + 1.0f;
  unit.setGoalPoint(goal, hold);
  unit.setLookPoint(last);
  if (unit.ai.attackTimer < 0.0f && withinAttackArc(unit, last) && sees) startAttackTimer(unit);
}

// Keeps the target between half and full reach: with reach 8 the unit holds from 4 to 8 and
// otherwise heads for a point 6 away, on its own side of the target.
void engageSummoning(Unit& unit, const Vector3& at, float d) {
  const Vector3 last = unit.aiExtra.lastTargetPosition;
  const float reach = unit.current.attackReach;
  if (d >= reach * 0.5f && d <= reach) {
    Vector3 goal = unit.spawn.position;
    if (fliesHigh(unit)) goal.y = last.y + 1.0f;
    unit.setGoalPoint(goal, true);
  } else if (unit.ai.behaviorTimer < 0.0f) {
    Vector3 away = core::vectorDifference(unit.spawn.position, at);
    away.y = 0.0f;
    const float length = core::vectorLength(away);
    // Directly above, below or on the target there is no horizontal direction, so the facing
    // decides the side.
    if (length > kPhysicsTolerance) {
      away = core::scaledVector(away, 1.0f / length);
    } else {
      away = unit.unitFacingDirection();
      away.y = 0.0f;
    }
    Vector3 goal = core::vectorSum(at, core::scaledVector(away, 0.75f * reach));
    if (fliesHigh(unit)) goal.y = last.y + 1.0f;
    unit.setGoalPoint(goal, false);
    // The goal stands until this timer is below zero again, so a new point is not picked every
    // tick.
    unit.ai.behaviorTimer = 2.5f;
  }
  unit.setLookPoint(last);
  if (unit.ai.attackTimer < 0.0f && withinAttackArc(unit, last) &&
      companionsInRoom(unit, summonedType(unit)) < kSummonCap) {
    startAttackTimer(unit);
  }
}

void lookWhereGoing(Unit& unit, float d) {
  const float speed = unit.motion.speed;
  Vector3 forward;
  unit.unitForwardVector(forward);
  const Vector3& v = unit.spawn.velocity;
  // 0.7071 is the cosine of 45 degrees: a unit moving more sideways than that looks along its
  // course, three seconds of velocity ahead. The fabs lets it back straight away with its eyes on
  // the target.
  if (d > 3.0f && speed > 1.0f && std::fabs(core::dotVectors(forward, v) / speed) < 0.7071f) {
    unit.setLookPoint(core::vectorSum(unit.spawn.position, core::scaledVector(v, 3.0f)));
  } else {
    unit.setLookPoint(unit.aiExtra.lastTargetPosition);
  }
}

void walkOn(Unit& unit, float step, bool onFootOnly) {
  unit.playUnitAnimation(kAnimWalk, false);
  const float walkSpeed = unit.animation.speed;
  if (!(walkSpeed > kPhysicsTolerance)) return;
  const bool onFoot = unit.motion.contactType == kModeFoot;
  // Fits the stride to the ground covered: moving at 3 with a walk made for 1.5 plays twice as
  // fast. With onFootOnly, units off their feet advance at plain time.
  unit.advanceAnimation(onFoot || !onFootOnly ? step * unit.motion.speed / walkSpeed : step);
}

// The attack animation and the strike inside it while an attack runs.
void runAttack(Unit& unit, int32_t style, float step) {
  const float delay = attackDelay(unit);
  const float length = unit.animation.duration;
  const bool timed = length > kPhysicsTolerance && delay > kPhysicsTolerance;
  // An animation of no length, or of no delay, runs at the attack's pace.
  const float k = timed ? length / delay : 1.0f;
  // These are timer values, which count down from delay, so start is the larger one in close
  // combat. Other styles resolve their strike at half the delay.
  float start = delay * 0.5f, end = delay * 0.5f;
  float t5 = start, t6 = end;
  if (style == kStyleCloseCombat) {
    // One missing mark discards both, since the first may already have overwritten t5.
    if (!unit.animationEventTime(kStrikeStartEvent, t5) || !unit.animationEventTime(kStrikeEndEvent, t6)) {
      t5 = kDefaultStrikeStart;
      t6 = kDefaultStrikeEnd;
      if (length > kPhysicsTolerance) {
        t5 = std::min(t5, length);
        t6 = std::min(t6, length);
      }
    }
    // Turns animation times into timer values. Length 1 and delay 2 give k = 0.5, so marks at
    // 0.465 and 0.6 become 1.07 and 0.8.
    start = delay - t5 / k;
    end = delay - t6 / k;
  }
  if (unit.strike.pending && unit.ai.attackTimer < start) resolvePendingStrike(unit);
  float& timer = unit.ai.attackTimer;
  // A blow that landed freezes the pose at t5 between start and end, jumps to t6 when the timer is
  // less than a step past end, then goes on at pace k. A miss plays straight through.
  if (style == kStyleCloseCombat && unit.strike.landed && !unit.strike.pending) {
    if (timer > end && timer < start) {
      timer -= step;  // the blow's pose holds while the timer runs at double speed
      unit.setAnimationTime(t5, false);
    } else if (timer <= end && timer + step > end) {
      unit.setAnimationTime(t6, false);
    } else {
      unit.advanceAnimation(k * step);
    }
  } else {
    unit.advanceAnimation(k * step);
  }
  // An attack animation that has played out gives way to walking for the rest of the delay.
  if (unit.animation.action == kAnimWalk || unit.animation.time >= unit.animation.duration) walkOn(unit, step, false);
}

}  // namespace

int32_t chooseCombatStyle(Unit& unit) {
  constexpr int32_t kSummonerA = 209, kSummonerB = 211;
  int32_t style = kStyleCloseCombat;
  if (unit.spawn.unitTypeId == kSummonerA || unit.spawn.unitTypeId == kSummonerB) {
    style = kStyleSummoning;
  } else {
    float m = unit.current.primaryDps;
    // FLT_MAX makes a spell caster ranged whatever its melee rate, unless a wielded item replaces
    // r below.
    float r = castsSpellEffect(unit) ? FLT_MAX : unit.current.secondaryDps;
    if (const Unit* weapon = wieldedItem(unit)) {
      if (isMeleeWeaponKind(weapon->baseKind)) {
        m = weapon->current.primaryDps;
      } else if (weapon->baseKind == static_cast<int32_t>(database::UnitKind::kCrossbow) ||
                 weapon->baseKind == static_cast<int32_t>(database::UnitKind::kBow)) {
        r = weapon->current.secondaryDps;
      } else {
        r = 0.0f;
      }
    }
    // Ties go to ranged, so 5 against 5 shoots; a negative r always means close combat.
    style = r >= 0.0f && r >= m ? kStyleRanged : kStyleCloseCombat;
  }
  unit.aiExtra.combatStyle = style;
  return style;
}

void runEngage(Unit& unit) {
  const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId);
  if (!target) return;
  if (unit.animation.action != kAnimAttack && unit.animation.action != kAnimWalk) {
    unit.playUnitAnimation(kAnimWalk, false);
  }
  // Centre distance at which the bodies touch, less the allowed overlap: radii of 0.5 with
  // overlaps of 0.2 give 0.4 + 0.4 + 0.01 = 0.81.
  const float contact =
      (1.0f - target->item.overlap) * target->motion.radius + (1.0f - unit.item.overlap) * unit.motion.radius + 0.01f;
  Vector3 waypoint;
  const float d = routeToUnit(unit, *target, waypoint);
  unit.aiExtra.targetDistance = d;
  // The target's position in the frame of the unit's room.
  Vector3 at = target->spawn.position;
  // Positions are relative to a room, so one from another room must be converted first; a negative
  // result falls back to the last stored target position.
  if (target->spawn.roomIndex != unit.spawn.roomIndex &&
      distanceToPointInRoom(unit, target->spawn.position, target->spawn.roomIndex, at) < 0.0f) {
    at = unit.aiExtra.lastTargetPosition;
  }
  const int32_t style = unit.aiExtra.combatStyle;
  switch (style) {
    case kStyleRanged: engageRanged(unit, *target, waypoint, d); break;
    case kStyleSummoning: engageSummoning(unit, at, d); break;
    default: engageClose(unit, *target, at, waypoint, d, contact); break;
  }
  // Comes after the style's movement, so its look point replaces one set there.
  lookWhereGoing(unit, d);

  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unit.spawn.unitTypeId);
  if (!type || !type->animated) return;
  const float step = unitServices().tickStep();
  // The style functions may just have set the timer, so an attack begun in this call also gets its
  // first animation step here.
  if (unit.ai.attackTimer > 0.0f) {
    runAttack(unit, style, step);
  } else {
    walkOn(unit, step, true);
  }
}

}  // namespace units

/*
 * Starts attacks and carries out their strikes. A start checks that attackTimer is below zero and
 * the unit conscious, then sets the timer, marks the strike pending and plays the animation. A
 * strike builds the unit's hit effects and resolves them in two rounds. Ranged attacks create a
 * separate projectile unit instead, while contacts and impacts go straight to the strike. Those
 * two name the victim in targetUnitId beforehand and renew attackTimer afterwards, so one touch
 * does not strike every frame.
 */
#include "units/attack_actions.h"

#include <cmath>

#include "core/call_trace.h"
#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/display_names.h"
#include "database/unit_vocabulary.h"
#include "units/effect_pool.h"
#include "units/noise_list.h"
#include "units/unit.h"
#include "units/unit_damage.h"
#include "units/unit_effects.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using database::UnitKind;

constexpr uint32_t kWeaponContainer = 6;
constexpr int32_t kContactUsage = 5;
constexpr int32_t kStrikeWindUpEvent = 3;
// These two repeat the values of AiState::Death and AiState::CompletelyDead and must stay equal to
// them; performStrike treats the whole range, Dead and Decay included, as dying.
constexpr int32_t kAiDeath = 23;
constexpr int32_t kAiCompletelyDead = 26;
// Unit types with their own knock-over thresholds.
constexpr int32_t kTypeVase1 = 257;
constexpr int32_t kTypeVase2 = 258;
constexpr int32_t kTypeVase3 = 259;
constexpr int32_t kTypeCrate = 260;
constexpr int32_t kTypeBarrel = 263;
constexpr int32_t kTypeCrossbowBolt = 126;
constexpr int32_t kTypeArrow = 127;
constexpr float kTiny = 1.1920929e-7f;

bool isKind(const Unit& unit, UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

// A kind without traits counts as no item.
bool isItem(const Unit& unit) {
  const database::UnitKindTraits* traits = database::unitKindTraits(unit.baseKind);
  return traits && traits->flags[database::UnitKindTraits::kPickup];
}

bool daggerOrProjectile(const Unit& unit) {
  return isKind(unit, UnitKind::kDagger) || isKind(unit, UnitKind::kProjectile);
}

bool bothProjectiles(const Unit& a, const Unit& b) {
  return isKind(a, UnitKind::kProjectile) && isKind(b, UnitKind::kProjectile);
}

// Skips the part of the animation before the wind-up event; an animation without that event plays
// on from where it was started.
void playFromWindUp(Unit& unit, int32_t animation) {
  unit.playUnitAnimation(animation, false);
  float t = 0.0f;
  if (unit.animationEventTime(kStrikeWindUpEvent, t)) unit.setAnimationTime(t, true);
}

// The swing flag is cleared even when the attack is refused, so that startAttackSwing can begin
// again.
void startStrike(Unit& unit, int32_t animation) {
  unit.strike.swing = 0;
  if (!(unit.ai.attackTimer < 0.0f) || !isConscious(unit)) return;
  unit.ai.attackTimer = attackDelay(unit);
  unit.strike.pending = 1;
  playFromWindUp(unit, animation);
}

float length(const core::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A vector too short to have a direction gives zero, so later products with it are 0 and pass no
// angle test.
core::Vector3 normalised(const core::Vector3& v) {
  const float l = length(v);
  return l > kTiny ? core::Vector3{v.x / l, v.y / l, v.z / l} : core::Vector3{0.0f, 0.0f, 0.0f};
}

// The size of an impact must exceed this to topple or stick the unit: an impact of 6 knocks over a
// vase or barrel but not a crate.
float knockOverThreshold(const Unit& unit) {
  if (isKind(unit, UnitKind::kQuiverArrows) || isKind(unit, UnitKind::kQuiverBolts)) return 1.0f;
  if (!isKind(unit, UnitKind::kContainer)) return 0.1f;
  switch (unit.spawn.unitTypeId) {
    case kTypeVase1:
    case kTypeVase2:
    case kTypeVase3: return 5.5f;
    case kTypeCrate: return 7.0f;
    case kTypeBarrel: return 5.7f;
    default: return 4.0f;
  }
}

bool sticksPointFirst(const Unit& unit) {
  return isKind(unit, UnitKind::kDagger) || unit.spawn.unitTypeId == kTypeArrow ||
         unit.spawn.unitTypeId == kTypeCrossbowBolt;
}

}  // namespace

// A second call does nothing until startStrike or launchProjectile clears the flag.
bool startAttackSwing(Unit& unit) {
  if (unit.strike.swing) return false;
  unit.playUnitAnimation(kAnimAttack, false);
  unit.setAnimationTime(0.0f, true);
  unit.strike.swing = 1;
  return true;
}

void performMeleeAttack(Unit& unit) { startStrike(unit, kAnimAttack); }

void startSkillAttack(Unit& unit) {
  // Read before startStrike, which renews the timer when it succeeds; the same test afterwards
  // could no longer tell whether the attack began.
  const bool starts = unit.ai.attackTimer < 0.0f && isConscious(unit);
  startStrike(unit, kAnimSkillAttack);
  if (starts) unit.strike.skillStrike = 1;
}

// The timer is checked here because launchProjectile fires whatever it says, and uses it only to
// decide whether to begin a new delay.
void fireRangedAttack(Unit& unit) {
  if (unit.containers[kWeaponContainer].count > 0 && unit.ai.attackTimer < 0.0f) launchProjectile(unit);
}

void launchProjectile(Unit& unit) {
  core::IdArray& weaponSlot = unit.containers[kWeaponContainer];
  Unit* weapon = weaponSlot.count > 0 ? gUnitTable().unitAt(weaponSlot.items[0]) : nullptr;
  if (!weapon) return;
  if (!weapon->hasThrownAttack()) {
    playUiSound(3);
    return;
  }
  consumeOneFromStack(*weapon);
  const core::Vector3 f = unit.unitFacingDirection();
  const core::Vector3& pos = unit.spawn.position;
  const float ahead = unit.motion.radius + 0.1f;
  // The shot starts outside the body, a little to one side. For radius 0.4, height 2 and a facing
  // along +z, the offset is 0.1 in x, 0.9 in y and 0.5 in z.
  const core::Vector3 start{pos.x + f.x * ahead + f.z * 0.1f, pos.y + f.y * ahead + 0.45f * unit.motion.height,
                            pos.z + f.z * ahead - f.x * 0.1f};
  core::Vector3 dir = f;
  float distance = 15.0f;
  if (const Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId)) {
    // The distance from the unit to the target's place; level with each
    // other and close, the distance along the ground.
    const core::Vector3& q = target->spawn.position;
    const core::Vector3 delta = core::vectorDifference(q, pos);
    float d = length(delta);
    const float top = pos.y + unit.motion.halfHeight, bottom = pos.y - unit.motion.halfHeight;
    const float otherTop = q.y + target->motion.halfHeight, otherBottom = q.y - target->motion.halfHeight;
    if (d < unit.motion.height + target->motion.height && otherTop > bottom && otherBottom < top) {
      d = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    }
    // A target where the unit stands gives no direction: shoot along the facing.
    if (d > kTiny) {
      distance = d;
      dir = {(q.x - start.x) / d, (q.y - start.y) / d, (q.z - start.z) / d};
    }
  }
  const core::Vector3 goal{start.x + dir.x * 1000.0f, start.y + dir.y * 1000.0f, start.z + dir.z * 1000.0f};
  const core::Vector3& v = unit.spawn.velocity;
  // The shooter's own motion is added to a speed of 20, and the lift grows with distance: 2.8 at
  // 10, and 4.2 at the default 15 used without a target.
  const core::Vector3 velocity{dir.x * 20.0f + v.x, dir.y * 20.0f + v.y + 0.28f * distance, dir.z * 20.0f + v.z};
  UnitSpawnRecord values;
  // A weapon that names no type to spawn is itself what flies.
  values.unitTypeId = weapon->item.spawnedUnitType >= 0 ? weapon->item.spawnedUnitType : weapon->spawn.unitTypeId;
  values.level = weapon->current.level;
  values.dungeonIndex = unit.spawn.dungeonIndex;
  values.roomIndex = unit.spawn.roomIndex;
  values.position = start;
  values.rotation = unit.spawn.rotation;
  values.scale = {1.0f, 1.0f, 1.0f};
  values.holderId = unit.unitId;
  values.creatorId = weapon->unitId;
  values.velocity = velocity;
  values.goalPoint = goal;
  gUnitTable().requestCreateUnit(values, kReasonProjectile);
  // An emptied stack is released only now, after its level, type and id have gone into the spawn
  // record.
  if (weapon->flags.hasStack && weapon->spawn.stackCount == 0) {
    int32_t spent = weapon->unitId;
    gUnitTable().releaseUnit(spent);
  }
  emitNoise(1.0f, start.x, start.y, start.z, static_cast<uint32_t>(unit.unitId),
            static_cast<uint32_t>(unit.spawn.roomIndex));
  unit.strike.swing = 0;
  if (unit.ai.attackTimer < 0.0f && isConscious(unit)) {
    unit.ai.attackTimer = attackDelay(unit);
    unit.strike.pending = 1;
  }
  unit.playUnitAnimation(kAnimThrow, false);
}

// The attack's trigger effects run between the two rounds, whether or not the primary round hit.
bool performStrike(Unit& unit) {
  if (isKnockedOutOrDead(unit)) return false;
  buildHitEffects(unit);
  bool hit = resolveStrike(unit, unit.effects.lists[kPrimaryHitEffects]);
  applyAttackTriggerEffects(unit);
  // The call stands first so that the secondary effects are resolved even after a primary hit;
  // with hit in front, the short circuit would skip them.
  hit = resolveStrike(unit, unit.effects.lists[kSecondaryHitEffects]) || hit;
  const bool dying = unit.ai.aiState >= kAiDeath && unit.ai.aiState <= kAiCompletelyDead;
  if (unit.strike.singleUse && (unit.timers.lifetimeTimer < 0.0f || dying)) {
    // A spent unit that neither propels itself nor is a projectile is released at once. The others
    // go through the death sequence and remain in the table for it.
    if (!unit.isSelfPropelled() && !isKind(unit, UnitKind::kProjectile)) {
      int32_t id = unit.unitId;
      gUnitTable().releaseUnit(id);
    } else {
      unit.dropHealthToMinimum();
      enterDeath(unit);
      if (isKind(unit, UnitKind::kProjectile)) {
        // The spent bolt flares: the reach of its light in both lighting
        // models grows tenfold, and its room lights again.
        unit.flags.visible = 0;
        for (core::Color4& block : unit.lighting.lightBlocks) block.a *= 10.0f;
        const world::DungeonInstance* dungeon = world::dungeonAt(unit.spawn.dungeonIndex);
        if (world::Room* room = dungeon ? world::roomAt(dungeon, unit.spawn.roomIndex) : nullptr) room->lightsValid = 0;
        unit.spawn.velocity = {0.0f, 0.0f, 0.0f};
      }
    }
  }
  return hit;
}

void contactAttackCheck(Unit& unit, Unit& other, float distance) {
  if (distance < unit.ai.aggroRadius) contactAttack(unit, other);
}

// Dagger and projectile units pass through items. Beyond that, both sides must be conscious and of
// different factions, the unit armed for contact and its timer run out.
void contactAttack(Unit& unit, Unit& other) {
  if (isItem(other) && daggerOrProjectile(unit)) return;
  if (!(unit.ai.attackTimer < 0.0f) || !isConscious(unit) || !unit.strike.contactArmed) return;
  if (!isConscious(other) || other.item.faction == unit.item.faction || isKind(other, UnitKind::kVermin) ||
      bothProjectiles(unit, other)) {
    return;
  }
  // performStrike takes no victim as an argument, so the victim is handed over here; the earlier
  // target is not restored.
  unit.spawn.targetUnitId = other.unitId;
  performStrike(unit);
  unit.ai.attackTimer = attackDelay(unit);
}

// Handles one collision in independent steps: contact effects, awareness, strike, toppling or
// sticking, and sound. A negative otherId means no unit was hit. The strike can be refused and the
// later steps still run.
void onImpact(Unit& unit, int32_t otherId, float impact) {
  core::recordCallf("onImpact %d %d %.3f", unit.unitId, otherId, impact);
  Unit* other = otherId >= 0 ? gUnitTable().unitAt(otherId) : nullptr;
  if (other && isItem(*other) && daggerOrProjectile(unit)) return;

  core::IdArray& active = unit.effects.lists[kActiveEffects];
  for (uint32_t i = 0; i < active.count;) {
    const EffectRecord* r = effectAt(active.items[i]);
    if (r && r->usage == kContactUsage) {
      unit.spawn.targetUnitId = otherId;
      // On 0 the index stays, so that the entry now in this place is looked at next. This relies
      // on the applied effect having left the list; if it were still there, the loop would not
      // end.
      if (applyListedEffect(unit, i) == 0) continue;
    }
    ++i;
  }

  const bool otherActive = other && other->isSelfPropelled() && isConscious(*other);
  // A unit struck by an active one hostile to it takes its target as seen, without the sight tests
  // of updatePerception.
  if (otherActive && isHostileTo(*other, unit)) unit.ai.targetSeen = 1;

  const UnitStrikeState& s = unit.strike;
  const float speed = length(unit.spawn.velocity);
  // The head-on case needs an active opponent, an impact below -4 and speed above 4: an impact of
  // -5 strikes at speed 6 but not at speed 3.
  const bool strikes = s.strikesOnAnyContact || (s.strikesOnActiveContact && otherActive) ||
                       (s.strikesOnHeadOn && otherActive && impact < -4.0f && speed > 4.0f);
  if (unit.ai.attackTimer < 0.0f && isConscious(unit) && strikes) {
    // Hitting no unit is not spared: the strike then runs with target -1, which still lets a
    // single-use unit be spent.
    const bool spared =
        other && (other->unitId == unit.holder() || isKind(*other, UnitKind::kVermin) || bothProjectiles(unit, *other));
    if (!spared) {
      unit.spawn.targetUnitId = other ? other->unitId : -1;
      performStrike(unit);
      unit.ai.attackTimer = attackDelay(unit);
    }
  }

  if (unit.motion.bounce != 0.0f && std::fabs(impact) > knockOverThreshold(unit)) {
    const core::Vector3 v = normalised(unit.spawn.velocity);
    // Row 1 of the matrix is the unit's own y axis in the world. The product below must exceed
    // 0.7, so the flight has to lie within about 45 degrees of that axis for the point to go in.
    const core::Vector3 axis =
        normalised({unit.worldMatrix.m[1][0], unit.worldMatrix.m[1][1], unit.worldMatrix.m[1][2]});
    const bool intoSolid = !other || other->flags.isStatic;
    if (sticksPointFirst(unit) && !unit.item.fallenOver && intoSolid &&
        v.x * axis.x + v.y * axis.y + v.z * axis.z > 0.7f) {
      // A weapon at rest has no direction to go in.
      core::Vector3& p = unit.spawn.position;
      // The weapon is pushed 0.15 further along its flight and frozen. Its matrix is then rebuilt,
      // since it would otherwise still hold the place before the push.
      p = {p.x + v.x * 0.15f, p.y + v.y * 0.15f, p.z + v.z * 0.15f};
      unit.flags.isStatic = 1;
      buildUnitWorldMatrix(unit, unit.worldMatrix, unit.spawn.rotation, unit.spawn.position, unit.spawn.scale);
    } else if (!unit.flags.isStatic) {
      auto& random = core::gRandomChannels();
      unit.item.fallenOver = 1;
      // The sign is drawn first and the size second from the same channel, so swapping the two
      // would change the spins a given random sequence yields.
      const bool negative = random.randomUniform(core::kRandomUnit) <= 0.5f;
      const float spin = random.randomFloat(core::kRandomUnit, 15.0f, 20.0f);
      unit.motion.angularVelocity.y = negative ? -spin : spin;
    }
  }

  // Weaker contacts are silent. Hitting no unit sounds hard, and hitting one of faction 4 or lower
  // sounds soft unless vermin are involved. A higher faction sounds hard, except when the unit is
  // a player, which makes no sound here.
  if (std::fabs(impact) >= 2.0f) {
    if (!other) {
      playUnitAudible(&unit, kSoundHardCollision, 0);
    } else if (other->item.faction <= 4) {
      if (!isKind(unit, UnitKind::kVermin) && !isKind(*other, UnitKind::kVermin)) {
        playUnitAudible(&unit, kSoundSoftCollision, 0);
      }
    } else if (!isKind(unit, UnitKind::kPlayer)) {
      playUnitAudible(&unit, kSoundHardCollision, 0);
    }
  }
}

}  // namespace units

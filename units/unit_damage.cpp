/*
 * Carries a blow from the attacker's stats to the victim's life. One step rolls the damage and
 * fills a list of effect handles; the strike then picks targets by reach, arc and chance and
 * passes that list to the client for each one. Records marked as a price are meant for the
 * attacker, who is charged after the targets are settled. Damage arriving at a unit is cut by
 * resistances, changed by facing and shield, turned into a push and finally taken from its life.
 * Negative magnitudes mean loss throughout.
 */
#include "units/unit_damage.h"

#include <algorithm>
#include <cmath>

#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/noise_list.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_effects.h"
#include "units/unit_operations.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using database::UnitKind;

// Amounts smaller than this count as zero.
constexpr float kTiny = 1.1920929e-7f;
constexpr int32_t kHitSkill = 27;
constexpr uint32_t kWeaponContainer = 6;
constexpr uint32_t kOffHandContainer = 5;

bool isKind(const Unit& unit, UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

// Returns null when no record could be made; the list is then unchanged and the callers skip that
// effect. The list holds handles, not the records themselves.
EffectRecord* appendRecord(core::IdArray& list) {
  int32_t handle = kNoHandle;
  EffectRecord* record = newEffect(&handle);
  if (record) core::appendToIdArray(list, handle);
  return record;
}

void appendLife(core::IdArray& list, int32_t damageKind, float magnitude) {
  if (EffectRecord* r = appendRecord(list)) {
    r->kind = kEffectLife;
    r->damageKind = damageKind;
    r->magnitude = magnitude;
  }
}

void appendPrice(core::IdArray& list, int32_t kind, float magnitude) {
  if (EffectRecord* r = appendRecord(list)) {
    r->kind = kind;
    r->magnitude = magnitude;
    r->price = 1;
  }
}

// Without a client nothing is dealt, yet the strike still counts as a hit for its caller.
void dealHit(Unit& attacker, const core::IdArray& list, Unit& target) {
  if (UnitClientSlots* client = unitClientSlots()) client->applyHitEffects(&attacker, list, &target);
}

float unitLength(const core::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A point of one room as seen from a neighbouring room, carried through the
// portal between them; false when the rooms share no portal.
bool seenFromRoom(core::Vector3& point, int32_t fromRoom, int32_t toRoom) {
  if (fromRoom == toRoom) return true;
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  const world::Room* room = dungeon ? world::roomAt(dungeon, toRoom) : nullptr;
  // The portal is looked up in the destination room, as the one leading back to the point's room.
  // When none is found the point keeps its old coordinates.
  const world::Portal* portal = room ? world::portalAt(dungeon, world::portalToRoom(*room, fromRoom)) : nullptr;
  if (!portal) return false;
  world::transformThroughPortal(*room, *portal, point);
  return true;
}

}  // namespace

// Makes one damage roll that the primary and elemental parts share, and also chooses the attack
// style that the strike later follows for players, monsters and ankle biters.
void buildHitEffects(Unit& attacker) {
  UnitCurrentStats& c = attacker.current;
  core::IdArray& list = attacker.effects.lists[kPrimaryHitEffects];
  float d = core::gRandomChannels().randomFloat(core::kRandomCombat, c.primaryMin, c.primaryMax);
  if (std::fabs(d) >= 0.001f) {
    // Damage that counts at all is at least 1: a roll of 0.3 becomes 1.
    d = std::max(d, 1.0f);
    // The list is emptied before filling, or the effects of the previous strike would be dealt
    // again.
    removeEffectList(list);
    if (isKind(attacker, UnitKind::kPlayer)) {
      if (c.staminaCost > kTiny) appendPrice(list, kStatStamina, -c.staminaCost);
      if (c.manaCost > kTiny) appendPrice(list, kStatMana, -c.manaCost);
      appendLife(list, c.damageType, -d);
      attacker.strike.attackStyle = kStyleBestInArc;
    } else if (isKind(attacker, UnitKind::kAnkleBiter) || isKind(attacker, UnitKind::kMonster)) {
      appendLife(list, c.damageType, -d);
      // Without reach the search for targets would find nobody, so the unit strikes its set target
      // directly. The style alone is not enough: one of the directStrike flags must be set too.
      if (attackReach(attacker) < 0.01f) {
        attacker.strike.attackStyle = kStyleDirect;
        attacker.strike.directStrike[1] = 1;
      } else {
        attacker.strike.attackStyle = kStyleBestInArc;
      }
    } else if (!isKind(attacker, UnitKind::kTrap)) {
      // The roll was already raised to 1, so the maximum is what tells whether this unit has
      // primary damage. Traps get no primary part but still receive the elements below.
      if (c.primaryMax > 0.0f) appendLife(list, c.damageType, -d);
    }
    // Fire, cold, poison and lightning, each with its damage kind.
    constexpr int32_t kElementKinds[4] = {kDamageFire, kDamageCold, kDamagePoison, kDamageLightning};
    for (uint32_t i = 0; i < 4; ++i) {
      // A percentage of the roll plus a fixed amount: a roll of 20 with 25 percent and 3 added
      // gives 8.
      float e = d * c.elementalPcts[i] / 100.0f + c.elementalAdds[i];
      if (std::fabs(e) < kTiny) continue;
      e = std::max(e, 1.0f);
      appendLife(list, kElementKinds[i], -e);
    }
    const core::IdArray& active = attacker.effects.lists[kActiveEffects];
    for (uint32_t i = 0; i < active.count; ++i) {
      const EffectRecord* source = effectAt(active.items[i]);
      // Active effects meant for units we hit are copied field by field into new records, so the
      // attacker keeps its own. The copies are marked as carried.
      if (!source || source->usage != kUsageWeHit) continue;
      if (EffectRecord* r = appendRecord(list)) {
        r->kind = source->kind;
        r->spellId = source->spellId;
        r->damageKind = source->damageKind;
        r->duration = source->duration;
        r->chance = source->chance;
        r->magnitude = source->magnitude;
        r->usage = kUsageCarry;
        r->timed = r->duration > kTiny ? 1 : 0;
      }
    }
  }
  // Stands outside the damage block, so the skill's effects are added even when the roll came to
  // nothing.
  if (!attacker.strike.skill27Strike) return;
  const database::SpellRecord* spell = database::gDatabase().spellById(kHitSkill);
  if (!spell) return;
  // The first skill level gives the base value. With a base of 10 and a rate of 4, level 3 gives
  // 10 + 2 * 4 = 18; the duration grows the same way.
  const float steps = static_cast<float>(static_cast<int32_t>(attacker.skillLevel(kHitSkill)) - 1);
  for (const database::EffectDefinition& def : spell->effects) {
    if (def.effectType < 1 || def.price || def.effectUsage != kUsageWeHit) continue;
    if (EffectRecord* r = appendRecord(list)) {
      r->kind = def.effectType;
      r->usage = def.effectUsage;
      r->damageKind = def.damageType;
      r->spellId = kHitSkill;
      r->magnitude = def.valueAndRate[0] + steps * def.valueAndRate[1];
      r->duration = def.durationAndRate[0] + steps * def.durationAndRate[1];
      r->timed = r->duration > kTiny ? 1 : 0;
      r->chance = def.chance;
    }
  }
}

// Gives the odds of a hit from 0 to 1. Projectiles and blasts, running players and targets that do
// not propel themselves are certain hits and skip the clamp.
float hitChance(const Unit& attacker, const Unit& defender) {
  if (isKind(attacker, UnitKind::kProjectile) || isKind(attacker, UnitKind::kBlast)) return 1.0f;
  if (isKind(defender, UnitKind::kPlayer) && defender.isRunning()) return 1.0f;
  if (!defender.isSelfPropelled()) return 1.0f;
  const float la = static_cast<float>(attacker.current.level);
  const float ld = static_cast<float>(defender.current.level);
  // Two levels at or below 0 would divide by zero or flip the sign.
  const float levelFactor = (la <= 0.0f && ld <= 0.0f) ? 1.0f : 2.0f * la / (la + ld);
  float a = attacker.current.attackRating;
  float r = defender.current.armour;
  // A negative value is moved to the other side, so neither stays below zero and the ratio lies
  // between 0 and 1. An attack of -10 against armour 20 becomes 0 against 30.
  if (a < 0.0f) {
    r -= a;
    a = 0.0f;
  }
  if (r < 0.0f) {
    a -= r;
    r = 0.0f;
  }
  const float ratio = (a == 0.0f && r == 0.0f) ? 1.0f : a / (a + r);
  // With 50 against 50 and levels 10 against 5, the chance is 0.5 * 20 / 15, about 0.67. The
  // limits leave every rolled strike a chance to miss and to land.
  return std::clamp(ratio * levelFactor, 0.05f, 0.95f);
}

// Returns whether anyone was struck. An empty list ends the call before any random number is
// drawn.
bool resolveStrike(Unit& attacker, core::IdArray& hitList) {
  if (hitList.count == 0) return false;
  auto& random = core::gRandomChannels();
  UnitStrikeState& s = attacker.strike;
  if (s.attackStyle == kStyleDirect && (s.directStrike[0] || s.directStrike[1] || s.directStrike[2])) {
    Unit* target = gUnitTable().unitAt(attacker.spawn.targetUnitId);
    if (!target) return false;
    // The root makes direct strikes land more often: a chance of 0.25 becomes 0.5. This path ends
    // without charging prices.
    if (random.randomUniform(core::kRandomCombat) < std::sqrt(hitChance(attacker, *target))) {
      dealHit(attacker, hitList, *target);
      return true;
    }
    playUnitAudible(&attacker, kSoundSwing, 0);
    return false;
  }
  Unit* own = nullptr;
  if (s.attackStyle == kStyleOwnTarget) {
    own = gUnitTable().unitAt(attacker.spawn.targetUnitId);
    if (!own) return false;
  }
  const float reach = attackReach(attacker);
  const core::Vector3 facing = attacker.unitFacingDirection();
  const float arc = attacker.current.attackArc;
  // The arc is measured to each side of the facing direction. An arc of zero becomes half a turn,
  // which opens the strike all around.
  const float c = std::cos(arc < kTiny ? 3.14159265f : arc);
  bool hit = false;
  Unit* chosen = nullptr;
  float bestScore = 0.0f;
  // In the best-in-arc style this only remembers the best candidate; in the others it deals the
  // hit at once, without a chance roll.
  auto consider = [&](Unit* u) {
    if (!u || u == &attacker || u->spawn.roomIndex < 0) return;
    // A candidate in a neighbouring room is measured through the portal.
    core::Vector3 at = u->spawn.position;
    if (!seenFromRoom(at, u->spawn.roomIndex, attacker.spawn.roomIndex)) return;
    const core::Vector3 delta = core::vectorDifference(at, attacker.spawn.position);
    // Distance first, squared: most units of a level are far away, and
    // neither a root nor their other fields are needed for them.
    const float d2 = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
    const float bound = reach + u->motion.radius + 0.1f;
    // While overlap is not negative, this bound drops nobody the exact test below would keep.
    // Demanding a distance above zero also protects the later division by d.
    if (!(d2 > 0.0f) || (bound > 0.0f && d2 > bound * bound)) return;
    const float d = std::sqrt(d2);
    // Reach is measured to the body, not its centre: reach 2, radius 0.5 and overlap 0.2 allow a
    // centre up to 2.5 away.
    if (d - (1.0f - u->item.overlap) * u->motion.radius - 0.1f > reach) return;
    if (!u->flags.takesHitEffects || !isConscious(*u)) return;
    // Height counts for a tenth, so a target uphill or downhill can still lie within the arc.
    core::Vector3 dir{delta.x, delta.y * 0.1f, delta.z};
    const float len = unitLength(dir);
    dir = len < 0.001f ? facing : core::Vector3{dir.x / len, dir.y / len, dir.z / len};
    const float dot = facing.x * dir.x + facing.y * dir.y + facing.z * dir.z;
    if (!(c < dot)) return;
    if (s.attackStyle == kStyleBestInArc) {
      // Favours targets that are near and straight ahead: a dot of 0.8 at distance 1 beats a dot
      // of 1 at distance 2, which scores 0.5.
      const float score = dot / d;
      if (!chosen || score > bestScore) {
        chosen = u;
        bestScore = score;
      }
      return;
    }
    dealHit(attacker, hitList, *u);
    hit = true;
  };
  if (!(reach > 0.001f)) {
    // Without reach nothing is a candidate.
  } else if (own) {
    consider(own);
  } else {
    const UnitTable& table = gUnitTable();
    const int32_t count = static_cast<int32_t>(table.count());
    // Units are visited by rising id, and an equal score does not replace the earlier one.
    for (int32_t id = 0; id < count; ++id) consider(table.unitAt(id));
  }
  // Only the chosen unit is rolled for; a miss does not pass on to the next best.
  if (s.attackStyle == kStyleBestInArc && chosen &&
      random.randomUniform(core::kRandomCombat) < hitChance(attacker, *chosen)) {
    dealHit(attacker, hitList, *chosen);
    hit = true;
  }
  // A miss still costs a fifth of the prices, also when reach was too short to find anyone.
  applyStrikeSelfEffects(attacker, hitList, hit ? 0.0f : 0.8f);
  return hit;
}

// Charges the attacker through copies, leaving the list as it was. A price of -10 with a reduction
// of 0.8 is applied as -2.
void applyStrikeSelfEffects(Unit& attacker, const core::IdArray& hitList, float reduction) {
  for (uint32_t i = 0; i < hitList.count; ++i) {
    const EffectRecord* price = effectAt(hitList.items[i]);
    if (!price || !price->price) continue;
    EffectRecord* copy = addEffectCopy(*price);
    if (!copy) continue;
    copy->magnitude = price->magnitude * (1.0f - reduction);
    // Clearing the mark makes the copy an ordinary effect on the attacker.
    copy->price = 0;
    addEffectToUnit(attacker, copy->handle);
  }
}

void applyAttackTriggerEffects(Unit& unit) {
  auto applyAttackEffects = [](Unit& u) {
    core::IdArray& list = u.effects.lists[kActiveEffects];
    for (uint32_t i = 0; i < list.count;) {
      const EffectRecord* r = effectAt(list.items[i]);
      // On a result of 0 the index stays, so whatever now stands at that place is examined next.
      // The loop ends only if such an entry has left the list or changed its usage.
      if (r && r->usage == kUsageAttack && applyListedEffect(u, i) == 0) continue;
      ++i;
    }
  };
  applyAttackEffects(unit);
  const core::IdArray& weapon = unit.containers[kWeaponContainer];
  if (weapon.count > 0) {
    // Attack effects on the first item of the weapon container fire as well, applied to the item
    // itself.
    if (Unit* item = gUnitTable().unitAt(weapon.items[0])) applyAttackEffects(*item);
  }
}

// Zero or positive magnitudes heal and return at once, without resistance, sound or push.
void applyDamage(Unit& unit, EffectRecord& record) {
  float m = record.magnitude;
  const int32_t k = record.damageKind;
  const float dt = unitServices().frameDelta();
  // A hit spread over time pushes by the share of this frame: 0.05 of 0.5 seconds gives 0.1.
  const float pushScale = (k != -1 && m < 0.0f && record.pushTime > 0.01f) ? dt / record.pushTime : 1.0f;
  if (m >= 0.0f) {
    changeLife(unit, m);
    return;
  }
  const UnitCurrentStats& c = unit.current;
  switch (k) {
    case kDamageFire: m *= 1.0f - c.resistances[kResistFire] / 100.0f; break;
    case kDamageCold: m *= 1.0f - c.resistances[kResistCold] / 100.0f; break;
    case kDamageLightning: m *= 1.0f - c.resistances[kResistLightning] / 100.0f; break;
    case kDamagePoison: m *= 1.0f - c.resistances[kResistPoison] / 100.0f; break;
    default: break;
  }
  // Magic resistance comes on top of the element's own: -20 with 25 percent fire and 20 percent
  // magic becomes -15, then -12. The range test relies on the numeric order of the damage kinds.
  if (k >= kDamageFire && k <= kDamageMagic) m *= 1.0f - c.resistances[kResistMagic] / 100.0f;
  // Full resistance, or more, ends here, so the unit is not pushed, heard or marked as attacked.
  if (m > -kTiny) return;

  // The source as seen from the unit's room; a source beyond any portal of
  // it is taken where the record names it.
  core::Vector3 source = record.sourcePosition;
  if (record.sourceRoom >= 0 && unit.spawn.roomIndex >= 0) {
    seenFromRoom(source, record.sourceRoom, unit.spawn.roomIndex);
  }
  core::Vector3 dir = core::vectorDifference(unit.spawn.position, source);
  const float len = unitLength(dir);
  // Points from the source to the unit. A source almost on top of it gives no direction, which
  // also rules out a hit from behind.
  dir = len <= 0.01f ? core::Vector3{0.0f, 0.0f, 0.0f} : core::Vector3{dir.x / len, dir.y / len, dir.z / len};

  if (k == kDamagePoison) {
    playUnitAudible(&unit, kSoundUnblockedHit, 0);
  } else {
    const core::Vector3 f = unit.unitFacingDirection();
    // Moving the same way as the unit faces, within about 45 degrees, means the blow came from
    // behind. Most kinds then take double damage without a directed push; players and traps do
    // not, but a player's shield does not help here either.
    if (f.x * dir.x + f.y * dir.y + f.z * dir.z > 0.7071f) {
      if (!isKind(unit, UnitKind::kPlayer) && !isKind(unit, UnitKind::kTrap)) {
        m *= 2.0f;
        dir = {0.0f, 0.0f, 0.0f};
      }
      playUnitAudible(&unit, kSoundUnblockedHit, 0);
    } else if (unit.strike.swing) {
      const core::IdArray& offHand = unit.containers[kOffHandContainer];
      const Unit* shield = offHand.count > 0 ? gUnitTable().unitAt(offHand.items[0]) : nullptr;
      // A shield works only during a swing and against blows not from behind: -20 becomes -6.
      if (shield && isKind(*shield, UnitKind::kShield)) {
        m *= 0.3f;
        playUnitAudible(&unit, kSoundBlockedHit, 0);
      } else {
        playUnitAudible(&unit, kSoundUnblockedHit, 0);
      }
    } else {
      playUnitAudible(&unit, kSoundAttack, 0);
      playUnitAudible(&unit, kSoundUnblockedHit, 0);
    }
    emitNoise(20.0f, unit.spawn.position.x, unit.spawn.position.y, unit.spawn.position.z,
              static_cast<uint32_t>(unit.unitId), static_cast<uint32_t>(unit.spawn.roomIndex));
  }

  const float lifeMax = c.healthMax;
  // The share of full life lost, after all changes: 25 of 100 gives 0.25.
  const float x = lifeMax != 0.0f ? -m / lifeMax : 0.0f;
  float xDriven = x;
  bool pushed = true;
  if (unit.isSelfPropelled()) {
    // A unit without mass would be flung without bound.
    if (unit.motion.mass <= kTiny) {
      pushed = false;
    } else {
      xDriven = x / unit.motion.mass * driveForce(unit);
    }
  }
  const float bigX = x * pushScale;
  if (unit.timers.hitTimer < 0.0f) unit.timers.hitTimer = 0.0f;
  if (pushed) {
    // Strength grows with the root of that share: 0.25 gives 0.5 * 2.3 = 1.15, at most 5.
    const float s = std::min(5.0f, std::sqrt(std::max(xDriven, 0.0f)) * 2.3f * pushScale);
    core::Vector3 p{dir.x * s, dir.y * s, dir.z * s};
    // A heavy blow, or one larger than the life left, launches the unit: with 20 of 100 left,
    // losing 30 is enough. The upward part is at least 5 and one and a half times the sideways
    // part.
    if (bigX > 3.0f || (lifeMax != 0.0f && c.health / lifeMax < bigX)) {
      if (s < 3.0f) p = {dir.x * 3.0f, dir.y * 3.0f, dir.z * 3.0f};
      p.y = std::max(1.5f * std::sqrt(p.x * p.x + p.z * p.z), 5.0f);
      unit.motion.contactType = kModeFly;
    }
    unit.strike.angularImpulse.x += -p.z * 6.0f;
    unit.strike.angularImpulse.y += s * 6.0f;
    unit.strike.angularImpulse.z += -p.x * 6.0f;
    unit.motion.contactType = kModeFly;
    // Weaker pushes add spin but leave the velocity alone.
    if (s > 0.2f) {
      unit.spawn.velocity.x += p.x;
      // The vertical part is made positive, so a push never drives the unit downwards.
      unit.spawn.velocity.y += std::fabs(p.y);
      unit.spawn.velocity.z += p.z;
    }
  }
  ++unit.strike.hitsTaken;
  unit.strike.accumulatedHurt += bigX;
  if (k == kDamagePoison) unit.current.statusFlags[kPoisoned] = 1;
  unit.refs.lastAttacker = record.sourceUnit;
  // Life changes last, because the launch test reads the health from before the blow and the
  // attacker must already be recorded.
  changeLife(unit, m);
}

}  // namespace units

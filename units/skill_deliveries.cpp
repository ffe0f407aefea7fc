/*
 * Turns an arrived skill use into hits on nearby units or into requests for new units.
 * applySkillInArc filters the current dungeon's units by room, distance and angle. The creating
 * deliveries share one path: deliveryCaster finds who casts, baseRequest fills the common spawn
 * values, each delivery then sets position, motion and rotation, and the unit table gets the
 * request. baseRequest clears the record, so it must run before any delivery writes its own
 * values.
 */
#include "units/skill_deliveries.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "database/spell_record.h"
#include "database/unit_vocabulary.h"
#include "units/skill_cast_seams.h"
#include "units/skill_effects.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;
constexpr float kMinReach = 0.001f;
constexpr float kProjectileSpeed = 7.0f;
constexpr float kThrowSpeed = 10.0f;
constexpr float kAimSpeed = 10.0f;

using core::dotVectors;
using core::scaledVector;
using core::vectorDifference;
using core::vectorLength;
using core::vectorSum;

// The unit vector of v; the fallback for a vector too short to have one.
core::Vector3 normalisedOr(const core::Vector3& v, const core::Vector3& fallback) {
  const float l = vectorLength(v);
  // The length test avoids dividing by zero, so the fallback should itself be a unit vector.
  return l > kEpsilon ? scaledVector(v, 1.0f / l) : fallback;
}

core::Vector3 randomDirection() {
  float d[3];
  core::gRandomChannels().randomDirection(d, core::kRandomUnit);
  return {d[0], d[1], d[2]};
}

// A point of one room carried into another through the portal they share;
// false when they share none.
bool carryIntoRoom(core::Vector3& point, int32_t fromRoom, int32_t toRoom) {
  // Positions are relative to their room, so points from two rooms can't be compared until one is
  // carried over. Only rooms joined directly by a portal work; on failure the point is unchanged.
  if (fromRoom == toRoom) return true;
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  const world::Room* room = world::roomAt(dungeon, toRoom);
  const world::Portal* portal = room ? world::portalAt(dungeon, world::portalToRoom(*room, fromRoom)) : nullptr;
  if (!portal) return false;
  world::transformThroughPortal(*room, *portal, point);
  return true;
}

bool isKind(const Unit& unit, database::UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

// The caster of a creating delivery: the message's caster, or its holder
// while it lies in an inventory.
Unit* deliveryCaster(const SkillUseRecord& use) {
  Unit* caster = gUnitTable().unitAt(use.caster);
  if (caster && caster->spawn.holderId != kNoUnit) {
    // A holder missing from the table falls through to the carried unit itself.
    if (Unit* holder = gUnitTable().unitAt(caster->spawn.holderId)) return holder;
  }
  return caster;
}

// The spawn values every creating delivery shares; false when the spell
// names no unit type.
bool baseRequest(const SkillUseRecord& use, const database::SpellRecord& spell, const Unit& caster,
                 UnitSpawnRecord& out) {
  if (!database::gDatabase().unitTypeById(spell.visualID)) return false;
  out = UnitSpawnRecord{};
  out.unitTypeId = spell.visualID;
  out.level = use.skillLevel;
  out.dungeonIndex = use.dungeonIndex;
  out.roomIndex = use.roomIndex;
  out.creatorId = caster.unitId;
  // The message's target wins; the caster's current target is the fallback.
  out.targetUnitId = use.target != kNoUnit ? use.target : caster.spawn.targetUnitId;
  out.spellId = use.skillId;
  out.spellLevel = use.skillLevel;
  return true;
}

// Yaw is measured from +z towards +x: (0,0,1) gives 0 and (1,0,0) gives a quarter turn.
core::Vector3 yawOf(const core::Vector3& d) { return {0.0f, std::atan2(d.x, d.z), 0.0f}; }

}  // namespace

void applySkillInArc(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level) {
  UnitTable& table = gUnitTable();
  Unit* source = table.unitAt(use.source != kNoUnit ? use.source : use.caster);
  if (!source) return;
  const float reach = skillReachAtLevel(spell, level);
  const float arc = valueAtLevel(spell.angleAndRate, level);
  // The arc is the half angle to either side of the facing, compared as a cosine. For pi/3 the
  // limit is 0.5, so a unit at cosine 0.7 is struck and one at 0.4 is not. An arc of zero means
  // all round, with a limit of -1.
  const float c = arc < kEpsilon ? std::cos(kPi) : std::cos(arc);
  const bool narrow = arc < kPi / 2.0f;
  const core::Vector3 facing = normalisedOr(use.direction, source->unitFacingDirection());
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  if (dungeon && reach >= kMinReach) {
    for (const int32_t id : dungeon->unitIds) {
      // Neither the caster nor the source is struck; the source gets its own effects after the
      // loop.
      if (id == use.caster || id == source->unitId) continue;
      Unit* unit = table.unitAt(id);
      if (!unit || !unit->flags.takesHitEffects || !isConscious(*unit)) continue;
      if (unit->flags.isStatic && unit->unitClass == 0) continue;
      core::Vector3 at = unit->spawn.position;
      if (!carryIntoRoom(at, unit->spawn.roomIndex, source->spawn.roomIndex)) continue;
      const core::Vector3 to = vectorDifference(at, source->spawn.position);
      const float d = vectorLength(to);
      // A unit exactly on the source has no direction and would divide by zero below.
      if (d <= 0.0f || d >= reach) continue;
      const float facingDot = dotVectors(facing, scaledVector(to, 1.0f / d));
      if (!(c < facingDot)) continue;
      // In a narrow arc the cosine is passed on, so a unit off the centre line gets a smaller
      // factor than one straight ahead; wider arcs pass 1.
      applySkillToTarget(use, spell, level, *unit, narrow ? facingDot : 1.0f);
    }
  }
  // Applied even when nothing was struck or the reach is too small.
  applySkillSelfEffects(*source, spell, level, 0.0f);
}

float skillAimPoint(const Unit& caster, core::Vector3& origin, core::Vector3& direction) {
  origin = caster.spawn.position;
  const core::Vector3 facing = caster.unitFacingDirection();
  direction = facing;
  UnitTable& table = gUnitTable();
  const Unit* target = table.unitAt(caster.spawn.targetUnitId);
  core::Vector3 aimed = vectorSum(origin, facing);
  bool hasAim = true;
  if (caster.unitId == unitServices().localPlayerId()) {
    if (target) {
      aimed = target->spawn.position;
    } else {
      int32_t room = -1;
      hasAim = skillCastSeams().cursorPoint(aimed, room);
      // The cursor may point into another room. If its point can't be carried over, there is no
      // aim and the facing stays.
      if (hasAim && room != caster.spawn.roomIndex) hasAim = carryIntoRoom(aimed, room, caster.spawn.roomIndex);
    }
  } else {
    // Other casters aim 300 ahead with a wobble of 50, flattened vertically to a fifth. A wobble
    // straight to the side turns the aim by about 9 degrees.
    core::Vector3 wobble = randomDirection();
    wobble.y *= 0.2f;
    aimed = vectorSum(vectorSum(origin, scaledVector(facing, 300.0f)), scaledVector(wobble, 50.0f));
  }
  // An aim on the origin itself has no direction: the facing stays.
  if (hasAim) direction = normalisedOr(vectorDifference(aimed, origin), facing);
  // Players leave here, so the target point used below never replaces their aim.
  if (isKind(caster, database::UnitKind::kPlayer)) return kAimSpeed;
  if (isKind(caster, database::UnitKind::kTrap)) {
    // The origin rises before the direction is worked out, so a trap's shot leads from the raised
    // point to the target point, which is scattered slightly.
    origin.y += 0.45f * caster.motion.height;
    if (caster.spawn.targetUnitId != kNoUnit) {
      const core::Vector3 point = vectorSum(caster.spawn.targetPoint, scaledVector(randomDirection(), 0.1f));
      direction = normalisedOr(vectorDifference(point, origin), direction);
    }
  } else if (caster.spawn.targetUnitId != kNoUnit) {
    direction = normalisedOr(vectorDifference(caster.spawn.targetPoint, origin), direction);
  }
  return kAimSpeed;
}

void fireSkillProjectile(const SkillUseRecord& use, const database::SpellRecord& spell) {
  Unit* caster = deliveryCaster(use);
  UnitSpawnRecord r;
  if (!caster || !baseRequest(use, spell, *caster, r)) return;
  core::Vector3 direction;
  skillAimPoint(*caster, r.position, direction);
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  // Pitch comes from the rise over the horizontal length, yaw from x and z. A direction halfway
  // between up and +z gives a pitch of pi/4 and a yaw of 0.
  r.rotation = {std::atan2(direction.y, horizontal), std::atan2(direction.x, direction.z), 0.0f};
  r.velocity = scaledVector(direction, kProjectileSpeed);
  r.targetPoint = caster->spawn.targetPoint;
  gUnitTable().requestCreateUnit(r, kReasonPlain);
}

void throwSkillUnit(const SkillUseRecord& use, const database::SpellRecord& spell) {
  Unit* caster = deliveryCaster(use);
  UnitSpawnRecord r;
  if (!caster || !baseRequest(use, spell, *caster, r)) return;
  core::Vector3 direction;
  const float speed = skillAimPoint(*caster, r.position, direction);
  r.velocity = vectorSum(scaledVector(direction, kThrowSpeed), caster->spawn.velocity);
  // The aim's speed of 10 adds 5 upwards: a standing caster throwing level along +z gives
  // (0,5,10). A moving caster's velocity is carried along.
  r.velocity.y += speed * 0.5f;
  // Replaces the skill level set by baseRequest; spellLevel still holds the skill level.
  r.level = caster->current.level;
  gUnitTable().requestCreateUnit(r, kReasonPlain);
}

void summonSkillUnit(const SkillUseRecord& use, const database::SpellRecord& spell) {
  Unit* caster = deliveryCaster(use);
  UnitSpawnRecord r;
  if (!caster || !baseRequest(use, spell, *caster, r)) return;
  // No aim is taken: the new unit copies the caster's place, motion and rotation.
  r.position = caster->spawn.position;
  r.velocity = caster->spawn.velocity;
  r.facing = caster->unitFacingDirection();
  r.rotation = caster->spawn.rotation;
  r.level = caster->current.level;
  gUnitTable().requestCreateUnit(r, kReasonPlain);
}

void summonSkillFan(const SkillUseRecord& use, const database::SpellRecord& spell) {
  Unit* caster = deliveryCaster(use);
  UnitSpawnRecord r;
  if (!caster || !baseRequest(use, spell, *caster, r)) return;
  int32_t n = std::max(1, spell.spawnCount);
  // One data line must not flood the unit table.
  if (n > kMaxSummoned) {
    core::Log& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"Spell %ld summons %ld units; %ld are made", spell.id, n, kMaxSummoned);
    n = kMaxSummoned;
  }
  const float spread = valueAtLevel(spell.angleAndRate, use.skillLevel) * kPi / 180.0f;
  const core::Vector3 facing = caster->unitFacingDirection();
  const bool onItsOwn = caster->spawn.holderId == kNoUnit;
  for (int32_t i = 0; i < n; ++i) {
    // Spreads the units evenly from -spread to +spread, both ends included: three units at 30
    // degrees stand at -30, 0 and 30. The test for n > 1 keeps the division from being by zero.
    const float angle = n > 1 ? -spread + static_cast<float>(i) * 2.0f * spread / static_cast<float>(n - 1) : -spread;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Turns the facing about the vertical axis and keeps its height: (0,0,1) turned by 30 degrees
    // becomes about (0.5,0,0.87).
    const core::Vector3 d{facing.x * c + facing.z * s, facing.y, -facing.x * s + facing.z * c};
    r.position = caster->spawn.position;
    // A caster that nobody holds places each unit just beyond its own radius, in that unit's
    // direction, so they don't start inside it.
    if (onItsOwn) r.position = vectorSum(r.position, scaledVector(d, caster->motion.radius + 0.2f));
    r.facing = d;
    r.rotation = yawOf(d);
    gUnitTable().requestCreateUnit(r, kReasonPlain);
  }
}

}  // namespace units

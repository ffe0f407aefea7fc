/*
 * Moves a unit toward its action target in two stages that meet in the unit's own fields. The
 * pursuit takes the next route point, sets goal and look points, and starts the skill or uses the
 * object once distance and facing allow. The steering turns goal point, velocity and mass into
 * motion.command, measured in shares of the drive force. Both work one step per call and rely on
 * being called again.
 */
#include "units/player_steering.h"

#include <cmath>

#include "core/matrix_math.h"
#include "core/vector_math.h"
#include "database/unit_vocabulary.h"
#include "platform/d3dx/d3dx_math.h"
#include "units/attack_skills.h"
#include "units/object_activation.h"
#include "units/player_camera.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_routes.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using core::Vector3;
namespace d3dx = platform::d3dx;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHoldStiffness = 80.568207f;
constexpr float kTravelSpeed = 7.0f;
constexpr int32_t kRangedAttack = 312;
constexpr int32_t kQuickItem = 313;

float wrappedAbovePi(float angle) { return angle > kPi ? angle - kTwoPi : angle; }

Vector3 clampedToUnit(Vector3 v) {
  const float length = core::vectorLength(v);
  return length > 1.0f ? core::scaledVector(v, 1.0f / length) : v;
}

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool samePoint(const Vector3& a, const Vector3& b) {
  return std::fabs(a.x - b.x) <= kEpsilon && std::fabs(a.y - b.y) <= kEpsilon && std::fabs(a.z - b.z) <= kEpsilon;
}

void lookTowardLookPoint(Unit& unit) {
  UnitMotion& m = unit.motion;
  const Vector3 d = core::vectorDifference(m.lookPoint, unit.spawn.position);
  // Within 0.3 the direction is too unsteady to turn by, so the last heading and matrix stay.
  if (core::vectorLength(d) > 0.3f) {
    m.headHeading = {std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f};
    d3dx::Matrix rx, ry, rz, s, r;
    d3dx::matrixRotationY(&ry, m.headHeading.y);
    // A positive turn about x tips +z downward with row vectors, so an upward look needs the
    // negated pitch.
    d3dx::matrixRotationX(&rx, -m.headHeading.x);
    d3dx::matrixRotationZ(&rz, m.headHeading.z);
    d3dx::matrixScaling(&s, unit.spawn.scale.x, unit.spawn.scale.y, unit.spawn.scale.z);
    d3dx::matrixMultiply(&r, &rx, &ry);
    d3dx::matrixMultiply(&r, &r, &rz);
    d3dx::matrixMultiply(&unit.rotationMatrix, &r, &s);
  }
  m.headHeading.x = wrappedAbovePi(m.headHeading.x);
  m.headHeading.y = wrappedAbovePi(m.headHeading.y);
}

// The far side's matrix carries a point of the room into the unit's own room.
Vector3 inOwnRoom(const Unit& unit, const Vector3& point, int32_t roomId) {
  if (roomId == unit.spawn.roomIndex) return point;
  const world::DungeonInstance* dungeon = world::gDungeonRegistry().current();
  const world::Room* room = dungeon ? world::roomAt(dungeon, unit.spawn.roomIndex) : nullptr;
  if (!room) return point;
  const world::Portal* portal = world::portalAt(dungeon, world::portalToRoom(*room, roomId));
  const world::PortalSide* far = portal ? world::farPortalSide(portal, unit.spawn.roomIndex) : nullptr;
  return far ? core::transformPoint(point, far->toFarRoom) : point;
}

Vector3 directionOrSelf(const Vector3& d) {
  const float length = core::vectorLength(d);
  return length > 0.01f ? core::scaledVector(d, 1.0f / length) : d;
}

// The action was started: the unit stops where it stands.
void finishInPlace(Unit& unit) {
  unit.spawn.targetPoint = unit.spawn.position;
  unit.flags.actionPending = 0;
  unit.setGoalPoint(unit.spawn.position, true);
  unit.spawn.targetUnitId = kNoUnit;
}

// t2 is the target in the unit's own room, t the same point in the target's room, and w the next
// point on the route.
void pursuePoint(Unit& unit, int32_t skill, Vector3 t2, const Vector3& t, const Vector3& w, bool direct,
                 const Vector3& forward) {
  const Vector3& p = unit.spawn.position;
  if (unit.flags.attackInPlace) {
    if (t2.y < 0.1f) t2.y = 1.0f;
    unit.setLookPoint(t2);
    // Outside the arc nothing ends: the action stays pending and the look point turns the unit for
    // a later call.
    if (withinAttackArc(unit, t2)) {
      requestSkillUse(unit, skill);
      finishInPlace(unit);
    }
    return;
  }
  const bool firesFromHere = skill == kQuickItem || skill == 21 || skill == 22 || skill == 23 ||
                             (skill == kRangedAttack && canFireActiveWeapon(unit));
  if (firesFromHere) {
    unit.setLookPoint(t2);
    if (withinAttackArc(unit, t2)) {
      requestSkillUse(unit, skill);
      unit.flags.actionPending = 0;
    }
    return;
  }
  // Holding is asked for only when w is the target itself; at a bend in the route the spring would
  // brake the unit.
  unit.setGoalPoint(w, direct);
  unit.setLookPoint(w);
  // Arrival ends the action but leaves the goal, so the steering covers the rest. The look point
  // moves ahead to keep giving a heading.
  if (core::vectorLength(core::vectorDifference(t, p)) < 1.5f * unit.motion.radius) {
    unit.flags.actionPending = 0;
    unit.setLookPoint(core::vectorSum(w, forward));
  }
}

void pursueUnit(Unit& unit, Unit& target, int32_t skill, const Vector3& t, const Vector3& w, bool direct,
                const Vector3& forward, bool ownRoom) {
  const Vector3& p = unit.spawn.position;
  const Vector3& v = unit.spawn.velocity;
  const int32_t targetId = unit.spawn.targetUnitId;
  const UnitMotion& tm = target.motion;
  float contact = 0.0f;
  // Contact is the centre distance at which the bodies touch, less their overlap: radii 0.4 and
  // 0.5 without overlap give 0.91. It stays 0 when the unit's feet are near or above the target's
  // top.
  if (p.y - unit.motion.halfHeight < target.spawn.position.y + 0.5f * tm.height - 0.4f) {
    contact = (1.0f - target.item.overlap) * tm.radius + (1.0f - unit.item.overlap) * unit.motion.radius + 0.01f;
  }
  const bool attackable = canAttack(unit, target) && isAlive(target);
  const float distance = unit.aiExtra.targetDistance;

  if (unit.flags.attackInPlace) {
    unit.setLookPoint(w);
    if (attackable && withinAttackArc(unit, w)) {
      requestSkillUse(unit, skill);
      finishInPlace(unit);
    } else if (target.isUnitSelectable()) {
      if (distance - tm.radius < 1.5f) {
        activateObject(targetId);
        finishInPlace(unit);
        unit.spawn.targetRoomId = -1;
      } else {
        requestSkillUse(unit, skill);
        finishInPlace(unit);
      }
    }
    return;
  }

  if (attackable) {
    float range = 0.0f;
    float arc = 0.0f;
    skillRangeAndArc(unit, skill, range, arc);
    const float reach = std::fmax(range - 0.5f, contact);
    Vector3 goal = w;
    bool hold = direct;
    if (ownRoom) {
      const Vector3 d = core::vectorDifference(t, p);
      // Range 2 and contact 0.91 give a reach of 1.5, so a target 5 away sets the goal 3.6 ahead,
      // 1.4 short of it. The extra 0.1 puts the goal inside the reach; already within it, the unit
      // stands.
      goal = core::vectorLength(d) > reach
                 ? core::vectorDifference(t, core::scaledVector(directionOrSelf(d), reach - 0.1f))
                 : p;
      hold = true;
    }
    unit.setGoalPoint(goal, hold);
    unit.setLookPoint(w);
    if (distance - tm.radius + 0.2f < range && withinAttackArc(unit, w)) {
      requestSkillUse(unit, skill);
      unit.flags.actionPending = 0;
      // The stop point lies a fifth of a second ahead at the present velocity, so the hold spring
      // does not pull a running unit back.
      const Vector3 stop = core::vectorSum(p, core::scaledVector(v, 0.2f));
      unit.setGoalPoint(stop, true);
      unit.setLookPoint(core::vectorSum(stop, core::scaledVector(forward, 100.0f)));
    }
    return;
  }
  if (!isAlive(target)) return;

  Vector3 goal = w;
  bool hold = direct;
  if (ownRoom) {
    const Vector3 d = core::vectorDifference(t, p);
    // A unit nearer than contact gets a goal behind it and backs off: 0.5 away with contact 0.91
    // moves it back 0.41.
    goal = core::vectorDifference(t, core::scaledVector(directionOrSelf(d), contact));
    hold = true;
  }
  unit.setGoalPoint(goal, hold);
  unit.setLookPoint(w);
  if (distance - tm.radius < 1.5f && withinAttackArc(unit, w)) {
    activateObject(targetId);
    unit.flags.actionPending = 0;
    const Vector3 stop = core::vectorSum(p, core::scaledVector(v, 0.2f));
    unit.setGoalPoint(stop, true);
    unit.spawn.targetPoint = stop;
    unit.setLookPoint(core::vectorSum(stop, forward));
    unit.spawn.targetUnitId = kNoUnit;
    unit.spawn.targetRoomId = -1;
  }
}

}  // namespace

void steerToGoal(Unit& unit) {
  if (unit.spawn.roomIndex < 0) return;
  // The camera turns before the knockout test, so it still answers while the unit is down or dead.
  turnCameraByEdge(unit);
  if (isKnockedOutOrDead(unit)) return;
  UnitMotion& m = unit.motion;
  lookTowardLookPoint(unit);
  m.targetHeading = {0.0f, m.headHeading.y, 0.0f};
  unit.flight.leanFactor = unit.baseKind == kPlayerKind ? 0.1f : 0.3f;

  const Vector3& p = unit.spawn.position;
  const Vector3& v = unit.spawn.velocity;
  const float mass = m.mass;
  const float dt = unitServices().tickStep();
  const Vector3 g = core::vectorDifference(unit.spawn.goalPoint, p);
  const bool atGoal = std::fabs(g.x) <= kEpsilon && std::fabs(g.y) <= kEpsilon && std::fabs(g.z) <= kEpsilon;
  const float dist = atGoal ? 0.0f : core::vectorLength(g);

  Vector3 u = m.command;
  if (unit.flags.holdAtGoal) {
    // Damping is 1.3 times the critical value, so the unit settles on the goal without swinging
    // about it. For mass 1, k is about 80.6 and c about 23.3.
    const float k = mass * kHoldStiffness;
    const float c = 1.3f * std::sqrt(4.0f * k * mass);
    u = core::vectorDifference(core::scaledVector(g, k), core::scaledVector(v, c));
  } else if (dt > 0.001f) {
    // Inside 0.75 the wanted speed falls with distance: 0.375 away gives half of 7, or 3.5. The
    // force would close 80 percent of the velocity gap in one tick, before the limit below.
    const Vector3 aim = dist > 0.75f ? core::scaledVector(g, 1.0f / dist) : core::scaledVector(g, 1.3333334f);
    u = core::scaledVector(core::vectorDifference(core::scaledVector(aim, kTravelSpeed), v), 0.8f * mass / dt);
  }
  const float drive = driveForce(unit);
  u = core::scaledVector(u, 1.0f / drive);
  const float* f = m.driveForces;
  // Unless flying is the strongest of the three drives, height is left out of the command.
  if (!(f[kModeFly] > f[kModeFoot] && f[kModeFly] > f[kModeSlide])) u.y = 0.0f;
  // From here a length of 1 means the full drive force; tiny commands become zero so a resting
  // unit does not tremble.
  const float length = core::vectorLength(u);
  if (length > 1.0f) {
    u = core::scaledVector(u, 1.0f / length);
  } else if (length < 0.003f) {
    u = {0.0f, 0.0f, 0.0f};
  }
  if (unit.unitClass == kClassActor && unit.baseKind != static_cast<int32_t>(database::UnitKind::kProjectile)) {
    u = clampedToUnit(core::vectorDifference(u, core::scaledVector(m.force, 1.0f / drive)));
  }
  // Far from the goal and at speed, half the sideways velocity is cancelled per tick: with the
  // goal along +x and velocity (3, 0, 2), that is 1 off z. Added after the limit, it can take the
  // command past 1.
  if (dist > 2.5f && m.speed > 2.0f && dt > 0.001f) {
    const Vector3 across0 = core::scaledVector(g, 1.0f / dist);
    Vector3 across = core::vectorDifference(v, core::scaledVector(across0, core::dotVectors(v, across0)));
    across.y = 0.0f;
    u = core::vectorSum(u, core::scaledVector(across, -0.5f * mass / dt / drive));
  }
  // A zero drive force makes infinities or NaN above; zeroing them keeps bad values out of the
  // command, which a later call may start from.
  m.command = finite(u) ? u : Vector3{0.0f, 0.0f, 0.0f};
  unit.flags.steering = 1;
}

void pursueActionTarget(Unit& unit) {
  const int32_t skill = unit.skills.selectedSkill;
  const int32_t targetId = unit.spawn.targetUnitId;
  Unit* target = targetId == kNoUnit ? nullptr : gUnitTable().unitAt(targetId);
  // The target went away before it was reached: the action ends.
  if (targetId != kNoUnit && !target) {
    unit.flags.actionPending = 0;
    unit.spawn.targetUnitId = kNoUnit;
    return;
  }
  if (target && skill != kRangedAttack && target->spawn.roomIndex >= 0) unit.spawn.targetPoint = target->spawn.position;
  const Vector3 t = unit.spawn.targetPoint;
  const int32_t room = unit.spawn.targetRoomId == -1 ? unit.spawn.roomIndex : unit.spawn.targetRoomId;
  const Vector3 t2 = inOwnRoom(unit, t, room);
  Vector3 w;
  // Must come before the pursuit, which reads targetDistance from the unit.
  unit.aiExtra.targetDistance = routePointToward(unit, t, room, w);
  const bool direct = samePoint(w, t2);
  Vector3 forward;
  unit.unitForwardVector(forward);
  if (!target) {
    pursuePoint(unit, skill, t2, t, w, direct, forward);
  } else {
    pursueUnit(unit, *target, skill, t, w, direct, forward, room == unit.spawn.roomIndex);
  }
}

}  // namespace units

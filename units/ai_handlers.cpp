/*
 * Carries out one frame of a unit's behaviour state, turning what it knows of its target, room and
 * portals into a goal point, a look point and animation progress. Most handlers choose the goal
 * first, then the look point, then advance the animation; the goal is a request to the movement
 * code, and only the sinking of a dead body shifts the position directly. Timed states share
 * ai.behaviorTimer, which is read and restarted here but not counted down. Targets are looked up
 * by id on each call, so a handler must cope with one that has gone. Distances are compared as
 * squares.
 */
#include "units/ai_handlers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "database/unit_vocabulary.h"
#include "render/texture_manager.h"
#include "units/ai_enter.h"
#include "units/ai_item_seams.h"
#include "units/ai_unit_traits.h"
#include "units/engage.h"
#include "units/inventory_gold.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_predicates.h"
#include "units/unit_routes.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/collision/box_tests.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/room_unit_placement.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {

namespace {

using core::Vector3;
using database::UnitKind;

// The machine epsilon of float, used as the limit below which a speed or time counts as zero.
constexpr float kLeast = 1.1920929e-7f;
constexpr float kPi = 3.14159265f;
constexpr int32_t kIdleAnimation = 1;
constexpr int32_t kWalkAnimation = 2;
constexpr int32_t kCeilingFloaterType = 140;
constexpr float kHeardEnough = 0.15f;
constexpr float kLookLift = 0.5f;
constexpr float kPortalLift = 1.3f;

float frameStep() { return unitServices().tickStep(); }
float unitSpeed(const Unit& unit) { return core::vectorLength(unit.spawn.velocity); }
Vector3 raised(Vector3 p, float lift) {
  p.y += lift;
  return p;
}

world::DungeonInstance* currentInstance() { return world::gDungeonRegistry().current(); }
world::Room* roomOf(const Unit& unit) { return world::roomAt(currentInstance(), unit.spawn.roomIndex); }
const Unit* targetOf(const Unit& unit) { return gUnitTable().unitAt(unit.spawn.targetUnitId); }
bool sameRoom(const Unit& a, const Unit& b) { return a.spawn.roomIndex == b.spawn.roomIndex; }

// Squared distance to a point, the height ignored for a walker.
float goalDistanceSquared(const Unit& unit, const Vector3& p) {
  const float dx = p.x - unit.spawn.position.x;
  const float dy = isWalker(unit) ? 0.0f : p.y - unit.spawn.position.y;
  const float dz = p.z - unit.spawn.position.z;
  // Limits are therefore squares too: a test against 1.0 means within 1 unit, one against 0.25
  // within half a unit.
  return dx * dx + dy * dy + dz * dz;
}

// A walker's goal in the open rests at its body's centre above the ground.
Vector3 onGround(const Unit& unit, Vector3 p) {
  if (isWalker(unit)) p.y = unit.motion.floorHeight + unit.motion.halfHeight;
  return p;
}

// The target's position carried into the unit's room; false when no portal
// of the unit's room leads to the target's.
bool targetRoomPosition(const Unit& unit, const Unit& target, Vector3& out) {
  // Written before the checks, so on a false return it holds the target's position in its own
  // room's terms and must not be used.
  out = target.spawn.position;
  if (sameRoom(unit, target)) return true;
  const world::Room* room = roomOf(unit);
  const int32_t portalId = room ? world::portalToRoom(*room, target.spawn.roomIndex) : -1;
  // A missing room gives id -1, and the use of *room below relies on portalAt answering null for
  // that.
  const world::Portal* portal = world::portalAt(currentInstance(), portalId);
  if (!portal) return false;
  world::transformThroughPortal(*room, *portal, out);
  return true;
}

void advanceWalk(Unit& unit, float onFootScale) {
  // An animation with no speed of its own is not advanced at all. The scale applies only while
  // contactType is 0; otherwise the plain step is used.
  if (!(unit.animation.speed > kLeast)) return;
  const float step = frameStep();
  unit.advanceAnimation(unit.motion.contactType == 0 ? step * onFootScale : step);
}

void walkAnimation(Unit& unit) {
  unit.playUnitAnimation(kWalkAnimation, false);
  // Matches the stride to the real movement: a unit moving at 3 with a walk animation made for 2
  // advances 1.5 steps per step. The speed is read after the switch to the walk animation, so that
  // it belongs to the right one.
  advanceWalk(unit, unitSpeed(unit) / (unit.animation.speed > kLeast ? unit.animation.speed : 1.0f));
}

// A unit at the near side of the portal it heads for is sent on into the
// next room once the passage is open.
void passThroughPortal(Unit& unit, int32_t portalId) {
  const world::Room* room = roomOf(unit);
  const world::Portal* portal = world::portalAt(currentInstance(), portalId);
  const world::PortalSide* side = portal && room ? world::nearPortalSide(portal, room->id()) : nullptr;
  if (!side) return;
  const Vector3 centre = world::portalSideCenter(*side);
  // The distance is tested first, so no attempt to open the portal is made from farther than 1
  // unit away.
  if (goalDistanceSquared(unit, centre) >= 1.0f || !world::tryOpenPortal(*room, portalId)) return;
  // The new goal lies past the wall, not in the opening: a wall 0.5 thick gives 2.5 times
  // wallAcross from the centre of the near side. It replaces the goal the caller has set, so call
  // this after choosing the goal.
  const float beyond = 2.0f + side->wallThickness;
  unit.setGoalPoint(core::vectorSum(centre, core::scaledVector(side->wallAcross, beyond)), false);
}

void setLookAtTarget(Unit& unit, const Unit& target) { unit.setLookPoint(raised(target.spawn.position, kLookLift)); }

Vector3 randomRoomPoint(const Unit& unit) {
  // The unit's own position is the starting value, and the answer when it has no room.
  Vector3 p = unit.spawn.position;
  if (const world::Room* room = roomOf(unit)) world::randomPointInRoom(*room, p);
  return p;
}

Vector3 heardOrRandomPoint(const Unit& unit) {
  return unit.refs.heardLoudness > kHeardEnough ? unit.refs.heardPosition : randomRoomPoint(unit);
}

void watchTarget(Unit& unit, float floaterHeight) {
  const Unit* target = targetOf(unit);
  Vector3 p{};
  // With no target, or none that a portal leads to, the look point, goal and animation stay as
  // they are.
  if (!target || !targetRoomPosition(unit, *target, p)) return;
  unit.setLookPoint(raised(p, kLookLift));
  if (unit.spawn.unitTypeId == kCeilingFloaterType) {
    // Only the height of the goal changes, so the floater rises or drops to its watching height
    // without leaving its place.
    Vector3 goal = unit.spawn.goalPoint;
    goal.y = floaterHeight;
    unit.setGoalPoint(goal, unit.flags.holdAtGoal != 0);
  }
  playIdleVariation(unit);
}

void flyErratically(Unit& unit, bool flit) {
  unit.playUnitAnimation(kWalkAnimation, false);
  const float step = frameStep();
  unit.advanceAnimation(flit ? 4.0f * step : step);
  unit.flight.leanFactor = 2.0f;
  // The animation runs each frame, but a new goal is drawn only when the timer has run out, and
  // the next draw follows after 0.2 to 0.4.
  if (!(unit.ai.behaviorTimer < 0.0f)) return;
  core::RandomChannels& random = core::gRandomChannels();
  unit.ai.behaviorTimer = random.randomFloat(core::kRandomUnit, 0.2f, 0.4f);
  float direction[3];
  random.randomDirection(direction, core::kRandomUnit);
  Vector3 offset{direction[0] * 2.9f, direction[1] * 2.9f, direction[2] * 2.9f};
  const float speed = unitSpeed(unit);
  // Adds a vector of length 6 along the present flight to the random one of 2.9, so the unit
  // swerves but mostly keeps its heading. At speed 3 the factor is 2. A unit almost at rest skips
  // this, which also avoids dividing by zero.
  if (speed > 0.001f) offset = core::vectorSum(offset, core::scaledVector(unit.spawn.velocity, 6.0f / speed));
  // Halving the height part keeps the flight flatter than the random direction alone would.
  offset.y *= 0.5f;
  Vector3 goal = core::vectorSum(unit.spawn.position, offset);
  if (flit) {
    if (const world::Room* room = roomOf(unit)) {
      const core::BoundingBox& box = room->plan.box;
      // The margins keep the goal off the walls. When the clamp reports true, the goal is also
      // pushed 2.9 towards the room's centre, which turns the unit away from the wall instead of
      // along it.
      if (world::clampPointIntoBox(box, goal, {0.5f, 0.1f, 0.5f})) {
        const Vector3 centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                             (box.min.z + box.max.z) * 0.5f};
        const Vector3 toCentre = core::vectorDifference(centre, goal);
        const float d = core::vectorLength(toCentre);
        if (d > 0.01f) goal = core::vectorSum(goal, core::scaledVector(toCentre, 2.9f / d));
      }
      goal.y = std::min(goal.y, world::ceilingHeightAt(*room, goal.x, goal.z, nullptr, false));
    }
    if (isWalker(unit)) {
      goal.y = unit.motion.floorHeight + unit.motion.halfHeight;
    } else {
      // Applied after the ceiling limit, so in a very low room the height above the floor wins.
      goal.y = std::max(goal.y, unit.motion.floorHeight + 1.0f);
    }
  } else {
    goal.y = 5.0f;
  }
  unit.setGoalPoint(goal, unit.flags.holdAtGoal != 0);
  unit.setLookPoint(goal);
}

// The thief shows what it took: its own reference to the item's icon.
void showStolenIcon(Unit& thief, const Unit& item) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(item.spawn.unitTypeId);
  const char16_t* icon = type && type->icon.get() && *type->icon.get() ? type->icon.get() : u"icon-missing";
  // The old reference goes before the slot is overwritten, or a second theft would lose track of
  // it. A type with no icon, or an empty name, shows the icon-missing texture.
  render::releaseTexture(&thief.markers.textures[0]);
  thief.markers.textures[0] = render::acquireTexture(icon);
}

}  // namespace

// Decided by comparing two drive forces; equal values do not count as a walker. The answer settles
// whether height matters in distances and whether open goals are put on the ground.
bool isWalker(const Unit& unit) { return unit.motion.driveForces[3] < unit.motion.driveForces[0]; }

// While the idle animation plays, a new variation waits until idleAnimTimer has run down; any
// other animation is replaced at once. If no variation is picked the timer is not restarted, so
// the next call tries again. It does not advance the animation, which is left to the caller.
void playIdleVariation(Unit& unit) {
  if (unit.animation.action == kIdleAnimation) {
    unit.ai.idleAnimTimer -= unitServices().frameDelta();
    if (unit.ai.idleAnimTimer > kLeast) return;
  }
  if (unit.pickIdleVariation()) {
    unit.ai.idleAnimTimer = currentAnimationLength(unit);
    playUnitAudible(&unit, 0, 0);
  }
}

void runTask(Unit& unit) {
  unit.setGoalPoint(unit.refs.taskPoint, true);
  unit.setLookPoint(unit.refs.taskLookPoint);
  const float step = frameStep();
  if (goalDistanceSquared(unit, unit.spawn.goalPoint) < 1.0f) {
    if (unit.spawn.unitTypeId == kCeilingFloaterType) {
      if (const world::Room* room = roomOf(unit)) {
        Vector3 goal = unit.spawn.goalPoint;
        const float ceiling = world::ceilingHeightAt(*room, goal.x, goal.z, nullptr, false);
        // Once arrived, the floater goes up to just below the ceiling, but no higher than 4. With
        // a radius of 0.5, a ceiling at 4 gives 3.3, while one at 5 gives 4.3 and is cut to 4.
        goal.y = std::min(ceiling - unit.motion.radius - 0.2f, 4.0f);
        unit.setGoalPoint(goal, true);
      }
    }
    // At its post the unit turns slowly, by 0.5 radians per unit of time.
    unit.setUnitYaw(unit.unitYaw() + step * 0.5f);
    playIdleVariation(unit);
    unit.advanceAnimation(step);
  } else {
    walkAnimation(unit);
  }
  // Keeps the growing yaw from running past half a turn: 3.2 becomes about -3.08, the same
  // direction.
  if (unit.unitYaw() > kPi) unit.setUnitYaw(unit.unitYaw() - 2.0f * kPi);
}

void runIdle(Unit& unit) {
  if (isDoorUnit(unit)) return;
  playIdleVariation(unit);
  unit.advanceAnimation(frameStep());
}

void runBored(Unit& unit) {
  playIdleVariation(unit);
  // The step is scaled by the animation's own length, so with a duration of 3 a step of 0.1
  // advances 0.3.
  if (unit.animation.duration > kLeast) unit.advanceAnimation(frameStep() * unit.animation.duration);
}

void runLook(Unit& unit) {
  if (!(unit.ai.behaviorTimer < 0.0f)) return;
  unit.setLookPoint(heardOrRandomPoint(unit));
  unit.ai.behaviorTimer = core::gRandomChannels().randomUniform(core::kRandomUnit) + 0.5f;
}

// Picks a noise or a random room point each time the timer runs out. The loudness is then set to
// 0.05, below kHeardEnough, so the next pick is random unless a new noise has been stored by then.
void runSeek(Unit& unit) {
  if (unit.ai.behaviorTimer < 0.0f) {
    const Vector3 p = heardOrRandomPoint(unit);
    unit.setGoalPoint(p, false);
    unit.setLookPoint(p);
    unit.ai.behaviorTimer = core::gRandomChannels().randomUniform(core::kRandomUnit) + 0.5f;
  }
  // A noise leads the unit only once.
  unit.refs.heardLoudness = 0.05f;
  unit.playUnitAnimation(kWalkAnimation, false);
  advanceWalk(unit, unitSpeed(unit));
}

void runWatch(Unit& unit) { watchTarget(unit, 1.5f); }
void runTrack(Unit& unit) { watchTarget(unit, 2.0f); }

void runApproach(Unit& unit) {
  const Unit* target = targetOf(unit);
  Vector3 p{};
  if (!target || !targetRoomPosition(unit, *target, p)) return;
  // In the same room the unit is told to hold at the goal. Towards another room the goal is the
  // target's position carried through the portal, and the present hold flag is kept.
  unit.setGoalPoint(p, sameRoom(unit, *target) ? true : unit.flags.holdAtGoal != 0);
  unit.setLookPoint(raised(p, kLookLift));
  walkAnimation(unit);
}

void runDodge(Unit& unit) {
  const Unit* target = targetOf(unit);
  if (!target) return;
  Vector3 away = core::vectorDifference(unit.spawn.position, target->spawn.position);
  const float length = core::vectorLength(away);
  if (length > 0.1f) away = core::scaledVector(away, 1.0f / length);
  // The goal lies on the line from the target through the unit, at the target's attack reach. With
  // the target at x = 0 and a reach of 3, a unit at x = 1 backs off to x = 3, and one at x = 5
  // also heads for x = 3.
  unit.setGoalPoint(core::vectorSum(target->spawn.position, core::scaledVector(away, attackReach(*target))),
                    unit.flags.holdAtGoal != 0);
  setLookAtTarget(unit, *target);
  walkAnimation(unit);
}

// Leaves through a portal: chosen with regard to the target if it shares the room, otherwise by
// nearness to the unit.
void runRetreat(Unit& unit) {
  const world::Room* room = roomOf(unit);
  const Unit* target = targetOf(unit);
  int32_t portalId = -1;
  Vector3 centre{};
  if (room && target && sameRoom(unit, *target)) {
    portalId = world::bestPortalTowards(*room, unit.spawn.position, target->spawn.position, &centre, 0.0f);
    if (portalId != -1) unit.setGoalPoint(centre, false);
    unit.setLookPoint(target->spawn.position);
  } else {
    if (room) portalId = world::nearestPortal(*room, unit.spawn.position, &centre, 0, unit.refs.entryPortal, 0.0f);
    // With no portal left the goal stays where it was.
    if (portalId != -1) unit.setGoalPoint(centre, false);
    unit.setLookPoint(unit.spawn.goalPoint);
  }
  // Reads back the look point that either branch has just set and lifts it, so it must stay after
  // both.
  unit.setLookPoint(raised(unit.motion.lookPoint, kLookLift));
  passThroughPortal(unit, portalId);
  walkAnimation(unit);
}

// The choice of portal depends on the target: without one, the nearest; with one in this room, the
// best given where it was last known; with one elsewhere, the farthest from that last known
// position.
void runFlee(Unit& unit) {
  const world::Room* room = roomOf(unit);
  const Unit* target = targetOf(unit);
  int32_t portalId = -1;
  Vector3 centre{};
  if (room) {
    const Vector3& from = unit.aiExtra.lastTargetPosition;
    if (!target) {
      portalId = world::nearestPortal(*room, unit.spawn.position, &centre, 0, unit.refs.entryPortal, 0.0f);
    } else if (sameRoom(unit, *target)) {
      portalId = world::bestPortalTowards(*room, unit.spawn.position, from, &centre, 0.0f);
    } else {
      portalId = world::farthestPortal(*room, from, &centre, 0);
    }
  }
  if (portalId != -1) {
    unit.setGoalPoint(centre, false);
  } else {
    // Cornered: the raised alertness turns the unit to fight next frame.
    unit.ai.alertnessLevel = 1.2f;
    // With a target the unit stands and faces it, and hasFled records the attempt. Without one it
    // goes on below with its old goal.
    if (target) {
      setLookAtTarget(unit, *target);
      unit.ai.hasFled = 1;
      return;
    }
  }
  unit.setLookPoint(raised(unit.spawn.goalPoint, kLookLift));
  passThroughPortal(unit, portalId);
  walkAnimation(unit);
}

// Follows the player by way of the portal last used in this room. The goal is first the near side
// of it and, once the unit is within 1 unit, the far side, which draws it through. Without such a
// portal the goal is its own position.
void runHunt(Unit& unit) {
  const world::Room* room = roomOf(unit);
  const int32_t portalId = room ? world::portalLastUsedByPlayer(*room) : -1;
  const world::Portal* portal = world::portalAt(currentInstance(), portalId);
  const world::PortalSide* near = portal ? world::nearPortalSide(portal, room->id()) : nullptr;
  Vector3 goal = unit.spawn.position;
  if (near) {
    goal = world::portalSideCenter(*near);
    goal.y = unit.motion.floorHeight + kPortalLift;
    const world::PortalSide* far = world::farPortalSide(portal, room->id());
    if (far && goalDistanceSquared(unit, goal) < 1.0f) {
      goal = world::portalSideCenter(*far);
      goal.y = unit.motion.floorHeight + kPortalLift;
    }
  }
  unit.setGoalPoint(goal, unit.flags.holdAtGoal != 0);
  unit.setLookPoint(raised(goal, kLookLift));
  walkAnimation(unit);
}

void runAmble(Unit& unit) {
  UnitAi& ai = unit.ai;
  const float step = frameStep();
  // A positive timer means a rest on the spot, with the idle animation at double rate; otherwise
  // the unit walks.
  if (ai.behaviorTimer > 0.0f) {
    unit.playUnitAnimation(kIdleAnimation, false);
    unit.advanceAnimation(2.0f * step);
    unit.setGoalPoint(onGround(unit, unit.spawn.position), true);
  } else {
    walkAnimation(unit);
    // True only in the frame in which the timer ran out, so one walk gets one goal. With a step of
    // 0.02, a timer of -0.01 gives 0.01 and picks; the next frame's -0.03 does not. This counts on
    // the timer falling by one step per frame.
    if (ai.behaviorTimer + step > 0.0f) unit.setGoalPoint(onGround(unit, randomRoomPoint(unit)), true);
    // Within half a unit of the goal the next rest begins, lasting 0.2 to 3.
    if (goalDistanceSquared(unit, unit.spawn.goalPoint) < 0.25f) {
      ai.behaviorTimer = core::gRandomChannels().randomFloat(core::kRandomUnit, 0.2f, 3.0f);
    }
  }
  unit.setLookPoint(unit.spawn.goalPoint);
}

void runFlit(Unit& unit) { flyErratically(unit, true); }
void runSoar(Unit& unit) { flyErratically(unit, false); }

void runLurk(Unit& unit) {
  unit.setGoalPoint(kNoGoalPoint, unit.flags.holdAtGoal != 0);
  walkAnimation(unit);
}

void runPatrol(Unit& unit) {
  const std::vector<Vector3>& points = unit.refs.patrolPoints;
  if (points.empty()) {
    // Without a round to walk the unit keeps to where it stands.
    unit.setGoalPoint(unit.spawn.position, false);
    return;
  }
  int32_t& index = unit.refs.patrolIndex;
  // Guards against an index left over from a longer list, since the points are looked up with it
  // just below.
  if (index < 0 || static_cast<size_t>(index) >= points.size()) index = 0;
  // The index is a reference into the unit, so the progress is kept between frames. With three
  // points the round goes 0, 1, 2 and back to 0.
  if (goalDistanceSquared(unit, points[static_cast<size_t>(index)]) < 0.25f) {
    index = static_cast<size_t>(index) + 1 < points.size() ? index + 1 : 0;
  }
  const Vector3& point = points[static_cast<size_t>(index)];
  unit.setGoalPoint(point, false);
  unit.setLookPoint({point.x, unit.motion.floorHeight + kPortalLift, point.z});
  walkAnimation(unit);
}

void runDefend(Unit& unit) {
  Vector3 goal = kNoGoalPoint;
  if (const Unit* defended = gUnitTable().unitAt(unit.refs.defendedUnitId)) {
    const Vector3& p = defended->spawn.position;
    const Unit* target = targetOf(unit);
    Vector3 threat{0.0f, 0.0f, 0.0f};
    if (target) threat = sameRoom(*defended, *target) ? target->spawn.position : kNoGoalPoint;
    const Vector3 toward = core::vectorDifference(p, threat);
    const float d = core::vectorLength(toward);
    // Stands 1.8 from the threat on the line towards the defended unit, so between the two when
    // they are farther apart. With the threat at x = 0 and the defended unit at x = 10, the goal
    // is x = 1.8. Below a distance of 0.1 there is no usable direction and the goal stays
    // kNoGoalPoint.
    if (d > 0.1f) goal = core::vectorSum(threat, core::scaledVector(toward, 1.8f / d));
  }
  unit.setGoalPoint(goal, unit.flags.holdAtGoal != 0);
  walkAnimation(unit);
}

void runDeath(Unit& unit) {
  unit.flags.selfPropelled = 0;
  const Vector3& n = unit.motion.contactNormal;
  // Tilts the body to the surface it lies on. Flat ground gives no lean; a normal of (0, 0.87,
  // 0.5) gives a pitch of about -0.52, or 30 degrees. A normal with no height part would divide by
  // zero, so the last lean is kept.
  if (n.y != 0.0f) {
    unit.aiExtra.pitchLean = -std::atan(n.z / n.y);
    unit.aiExtra.rollLean = -std::atan(n.x / n.y);
  }
  unit.advanceAnimation(frameStep());
  // Rebuilt after the lean and the animation have changed, so the matrix is made from this frame's
  // values.
  buildUnitWorldMatrix(unit, unit.worldMatrix, unit.spawn.rotation, unit.spawn.position, unit.spawn.scale);
}

void runDead(Unit& unit) {
  if (unit.ai.behaviorTimer > 5.0f || isUnitKind(unit, UnitKind::kTrap)) return;
  const core::BoundingBox& box = unit.bounds.mainLocalBox;
  // Sinks half the body's height per unit of time: a box 2 high and a step of 0.02 give 0.02 a
  // frame.
  const float sink = (box.max.y - box.min.y) * frameStep() * 0.5f;
  unit.spawn.position.y -= sink;
  // Position, half height and the matrix's translation must drop by the same amount, or the drawn
  // body and the one used for ground heights would drift apart.
  unit.motion.halfHeight -= sink;
  unit.worldMatrix.m[3][1] -= sink;
  unit.aiExtra.ignoresGround = 1;
}

void runDecay(Unit& unit) {
  // The state is set and the id copied out while the unit is still held; the release has to stay
  // last, as nothing may use the unit after it.
  enterCompletelyDead(unit);
  int32_t id = unit.unitId;
  gUnitTable().releaseUnit(id);
}

// A theft in steps kept in robStep: pause, walk up, pause again, steal, then clear the flags.
// Steps 1 and 3 wait for the timer that the step before them started. After step 4 the value 5
// matches no case, so nothing more happens until enterRob starts over.
void runRob(Unit& unit) {
  int32_t& robStep = unit.aiExtra.robStep;
  const float step = frameStep();
  switch (robStep) {
    case 0:
      unit.playUnitAnimation(kIdleAnimation, false);
      unit.ai.behaviorTimer = currentAnimationLength(unit);
      robStep = 1;
      break;
    case 1:
      unit.advanceAnimation(step);
      if (unit.ai.behaviorTimer < 0.0f) {
        unit.playUnitAnimation(kWalkAnimation, false);
        robStep = 2;
      }
      break;
    case 2: {
      const Vector3 at = unit.aiExtra.lastTargetPosition;
      unit.setGoalPoint(at, true);
      unit.setLookPoint(at);
      advanceWalk(unit, unitSpeed(unit) / (unit.animation.speed > kLeast ? unit.animation.speed : 1.0f));
      const Unit* target = targetOf(unit);
      // Near enough means the two bodies are less than 0.7 apart: radii of 0.4 and 0.5 give a
      // reach of 1.6. A target that has gone counts with radius 0.
      const float reach = (target ? target->motion.radius : 0.0f) + unit.motion.radius + 0.7f;
      if (unit.aiExtra.targetDistance < reach) {
        unit.setGoalPoint(unit.spawn.position, true);
        unit.playUnitAnimation(kIdleAnimation, false);
        unit.ai.behaviorTimer = currentAnimationLength(unit);
        robStep = 3;
      }
      break;
    }
    case 3:
      unit.advanceAnimation(step);
      if (unit.ai.behaviorTimer < 0.0f) {
        // The target may have gone during the pause; then nothing is stolen, but the steps still
        // go on to the end.
        if (Unit* target = gUnitTable().unitAt(unit.spawn.targetUnitId)) {
          const int32_t itemId = stealRandomPackItem(*target, unit);
          if (const Unit* item = gUnitTable().unitAt(itemId)) showStolenIcon(unit, *item);
        }
        robStep = 4;
      }
      break;
    case 4:
      unit.ai.robbing = 0;
      unit.ai.targetSeen = 0;
      robStep = 5;
      break;
    default: break;
  }
}

void runFollowCursor(Unit& unit) {
  const UnitServices& services = unitServices();
  Vector3 w{};
  routePointToward(unit, services.cursorPoint(), services.cursorRoom(), w);
  // Keeps the goal's height at no less than the unit's half height plus a small gap, so a half
  // height of 0.9 gives at least 0.93.
  w.y = std::max(w.y, unit.motion.halfHeight + 0.03f);
  unit.setGoalPoint(w, true);
  unit.setLookPoint(w);
  unit.advanceAnimation(frameStep());
}

}  // namespace units

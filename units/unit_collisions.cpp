/*
 * Tests a pair of units for contact and separates them. The pair test first drops pairs that must
 * ignore each other, then hands a pair with one static unit to the static routine, mover first.
 * Two moving units are pushed apart at once, but their bounce is only added to each unit's stored
 * impulse; against a static unit the mover's velocity is changed directly. Both paths work from
 * the previous positions as well as the current ones, so these must still hold the last step's
 * values when a pair is tested.
 */
#include "units/unit_collisions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/shape_tests.h"
#include "core/vector_math.h"
#include "database/unit_vocabulary.h"
#include "units/attack_actions.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/collision/box_tests.h"

namespace units {

namespace {

using core::Vector3;

bool isKindOf(const Unit& unit, database::UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

// One-sided: the first unit must be the thrown one, so callers test both orders.
bool passesThrough(const Unit& missile, const Unit& other) {
  const bool thrown =
      isKindOf(missile, database::UnitKind::kProjectile) || isKindOf(missile, database::UnitKind::kDagger);
  return thrown && (isKindOf(other, database::UnitKind::kProjectile) || other.flags.pickupable);
}

bool verminAndProjectile(const Unit& a, const Unit& b) {
  return isKindOf(a, database::UnitKind::kVermin) && isKindOf(b, database::UnitKind::kProjectile);
}

// The position is the middle of the body's height: at y 1 with height 2 the body spans 0 to 2.
float topOf(const Unit& u) { return u.spawn.position.y + u.motion.height * 0.5f; }
float bottomOf(const Unit& u) { return u.spawn.position.y - u.motion.height * 0.5f; }

Vector3 horizontal(Vector3 v) {
  v.y = 0.0f;
  return v;
}

// The obstacle's world-space bounds: its world boxes, or its height about
// its position while it has none.
void worldSpan(const Unit& u, float& bottom, float& top) {
  const core::PtrArray<core::BoundingBox>& list = u.bounds.worldBoxes;
  if (list.count == 0) {
    bottom = bottomOf(u);
    top = topOf(u);
    return;
  }
  bottom = list.items[0]->min.y;
  top = list.items[0]->max.y;
  for (uint32_t i = 1; i < list.count; ++i) {
    bottom = std::min(bottom, list.items[i]->min.y);
    top = std::max(top, list.items[i]->max.y);
  }
}

// A body of no mass takes no impulse and counts as infinitely light in the
// push; both such bodies split the push evenly.
float inverseMass(const Unit& u) { return u.motion.mass > kPhysicsTolerance ? 1.0f / u.motion.mass : 0.0f; }

void addImpulse(Unit& u, const Vector3& dv) {
  if (u.motion.mass <= kPhysicsTolerance) return;
  u.motion.impulse = core::vectorSum(u.motion.impulse, dv);
}

}  // namespace

// Level 1 gives the base alone. With base 4 and 0.5 per level, level 3 gives 4 + 2 * 0.5 = 5.
float ramDamage(const Unit& unit) {
  return unit.stats.ramDamage.base + static_cast<float>(unit.spawn.level - 1) * unit.stats.ramDamage.perLevel;
}

// For two moving units true does not prove contact: a miss in height or a sweep that finds nothing
// also returns true. With a static unit the result is that of the static test.
bool collideUnits(Unit& a, Unit& b) {
  if (a.spawn.roomIndex != b.spawn.roomIndex) return false;
  if (a.flags.isStatic && b.flags.isStatic) return false;
  if (passesThrough(a, b) || passesThrough(b, a)) return false;
  if (verminAndProjectile(a, b) || verminAndProjectile(b, a)) return false;
  if (a.spawn.holderId == b.unitId || b.spawn.holderId == a.unitId) return false;

  if (b.flags.isStatic) return collideWithStaticUnit(a, b);
  if (a.flags.isStatic) return collideWithStaticUnit(b, a);

  // The contact attacks run before the collides, dead and creator tests, so a pair rejected by
  // those has still had its attack check.
  const float before = core::pointDistance(b.aiExtra.previousPosition, a.aiExtra.previousPosition);
  contactAttackCheck(a, b, before);
  contactAttackCheck(b, a, before);

  if (!a.flags.collides || !b.flags.collides || a.isDead() || b.isDead()) return false;
  if (a.spawn.creatorId == b.unitId || b.spawn.creatorId == a.unitId) return false;

  const float aTop = topOf(a), bTop = topOf(b);
  // The height spans must overlap, and a's floor plus 0.35 must not lie above the lower of the two
  // tops. Spans 0 to 2 and 1.5 to 3.5 with the floor at 0 pass, since 0.35 is below 2.
  if (!(bottomOf(a) < bTop && aTop > bottomOf(b) && a.motion.floorHeight + 0.35f <= std::min(aTop, bTop))) return true;

  // Overlap is the share of a radius that others may enter: two radii of 0.5 with overlap 0.2 each
  // touch at 0.8.
  const float radius = (1.0f - a.item.overlap) * a.motion.radius + (1.0f - b.item.overlap) * b.motion.radius;
  const float dt = unitServices().tickStep();
  const Vector3 relativeStart = core::vectorDifference(b.aiExtra.previousPosition, a.aiExtra.previousPosition);
  const Vector3 relativeMotion =
      core::scaledVector(horizontal(core::vectorDifference(b.spawn.velocity, a.spawn.velocity)), dt);
  Vector3 hit{}, n{};
  // Seen from a, b travels along a segment past a sphere of the joint radius at the origin. This
  // finds pairs that met during the step but no longer overlap, which the distance test below
  // would miss.
  const bool swept = core::intersectSegmentSphere(relativeStart, relativeMotion, {0.0f, 0.0f, 0.0f}, radius, hit, n);

  const Vector3 apart = horizontal(core::vectorDifference(b.spawn.position, a.spawn.position));
  const float distance = core::vectorLength(apart);
  const float p = radius - distance;
  if (p > 0.0f) {
    // Centres that nearly coincide give no direction, so a fixed axis is used instead of dividing
    // by almost zero.
    n = distance > 0.001f ? core::scaledVector(apart, 1.0f / distance) : Vector3{1.0f, 0.0f, 0.0f};
    const float total = a.motion.mass + b.motion.mass;
    // Each unit moves by the other's share of the mass. With masses 1 and 3 and a depth of 0.4, a
    // moves 0.3 and b 0.1, which together clear the overlap.
    const float w = total > kPhysicsTolerance ? b.motion.mass / total : 0.5f;
    a.spawn.position = core::vectorDifference(a.spawn.position, core::scaledVector(n, p * w));
    b.spawn.position = core::vectorSum(b.spawn.position, core::scaledVector(n, p * (1.0f - w)));
  } else if (!swept) {
    return true;
  }

  a.flags.touching = 1;
  b.flags.touching = 1;
  a.refs.lastBumped = b.unitId;
  b.refs.lastBumped = a.unitId;

  const Vector3 closing = core::vectorDifference(b.spawn.velocity, a.spawn.velocity);
  // The speed along the normal is negative while the units approach. Units already separating get
  // no impulse, which would otherwise pull them together.
  const float vn = n.x * closing.x + n.z * closing.z;
  if (vn < 0.0f) {
    const float e = (a.motion.bounce + b.motion.bounce) * 0.5f;
    const float inverse = core::dotVectors(n, n) * (inverseMass(a) + inverseMass(b));
    // With masses 2 and 2, no bounce and vn -4, the inverse masses sum to 1 and j is 4; each unit
    // then changes by 2, which ends the approach. Two massless bodies give 0 here.
    const float j = inverse > kPhysicsTolerance ? -(1.0f + e) * vn / inverse : 0.0f;
    const float ramB = ramDamage(b);
    // A ramming unit replaces the ordinary bounce on its opponent with damage and a knock-back:
    // strength 4 pushes by 2.3 * 2 = 4.6. If the rammer is not conscious, the opponent gets
    // neither.
    if (ramB < 0.0001f) {
      addImpulse(a, core::scaledVector(n, -j * inverseMass(a)));
    } else {
      const float k = isConscious(b) ? ramB : 0.0f;
      if (k > 0.0f) addRecentDamage(a, k);
      addImpulse(a, core::scaledVector(n, -2.3f * std::sqrt(k)));
    }
    const float ramA = ramDamage(a);
    if (ramA < 0.0001f) {
      addImpulse(b, core::scaledVector(n, j * inverseMass(b)));
    } else {
      const float k = isConscious(a) ? ramA : 0.0f;
      if (k > 0.0f) addRecentDamage(b, k);
      addImpulse(b, core::scaledVector(n, 2.3f * std::sqrt(k)));
    }
  }

  // Uses the whole closing speed, height included, and is negated to match the sign of an
  // approach.
  const float impact = -core::vectorLength(closing);
  onImpact(a, b.unitId, impact);
  onImpact(b, a.unitId, impact);
  if (!isKindOf(a, database::UnitKind::kVermin) && !isKindOf(b, database::UnitKind::kVermin) &&
      a.item.faction != b.item.faction) {
    emitNoise(a.spawn.position, vn * vn, a.unitId, a.spawn.roomIndex);
  }
  playUnitAudible(&a, kCollideAudibleEvent, 0);
  return true;
}

// An early rejection leaves the mover untouched. Only the mover is changed; the obstacle is just
// read.
bool collideWithStaticUnit(Unit& mover, Unit& obstacle) {
  if (!mover.flags.collides || !obstacle.flags.collides) return false;
  float obstacleBottom = 0.0f, obstacleTop = 0.0f;
  worldSpan(obstacle, obstacleBottom, obstacleTop);
  // A self-propelled mover whose floor is high enough clears the obstacle: floor 1.6 plus
  // quarterHeight 0.5 passes over a top at 2.
  if (mover.isSelfPropelled() && mover.motion.floorHeight + mover.motion.quarterHeight > obstacleTop) return false;
  if (!(topOf(mover) > obstacleBottom && obstacleTop > bottomOf(mover))) return false;

  Vector3 p = mover.spawn.position;
  Vector3 n{};
  bool hit = false;
  if (obstacle.flags.cylindrical) {
    const float radius =
        mover.motion.radius + (1.0f - obstacle.item.overlap) * obstacle.motion.radius * obstacle.spawn.scale.x;
    hit = core::pushOutOfVerticalCylinder(obstacle.spawn.position, p, radius, n);
  } else {
    // The box test takes the scale from the frame, so the box is unscaled.
    const Vector3& s = obstacle.spawn.scale;
    core::BoundingBox box = obstacle.bounds.mainLocalBox;
    // A scale near zero leaves the value as it is, avoiding the division. An edge at -2 with scale
    // 2 becomes -1.
    auto unscale = [](float v, float k) { return std::fabs(k) > kPhysicsTolerance ? v / k : v; };
    box.min = {unscale(box.min.x, s.x), unscale(box.min.y, s.y), unscale(box.min.z, s.z)};
    box.max = {unscale(box.max.x, s.x), unscale(box.max.y, s.y), unscale(box.max.z, s.z)};
    core::Matrix frame;
    std::memcpy(&frame.m[0][0], obstacle.worldMatrix.data(), sizeof(frame.m));
    const Vector3 radii{mover.motion.radius, mover.motion.height * 0.5f, mover.motion.radius};
    hit = world::sweepBoxAgainstOrientedBox(box, p, mover.aiExtra.previousPosition, radii, frame, n);
  }
  // Written back before the hit is checked, so a correction made by the test is kept even when it
  // reports no contact.
  mover.spawn.position = p;
  if (!hit) return false;

  mover.flags.touching = 1;
  mover.refs.lastBumped = obstacle.unitId;
  Vector3& v = mover.spawn.velocity;
  const float vn = core::dotVectors(n, v);
  // The impact is reported with the speed from before the bounce, and also when the mover is
  // sliding or leaving.
  onImpact(mover, obstacle.unitId, vn);
  if (vn < 0.0f) {
    // Removes the speed into the surface and returns the bounced part: vn -3 with bounce 0.5 adds
    // 4.5 along the normal, leaving 1.5 outward. The stored speed must be renewed after this.
    v = core::vectorSum(v, core::scaledVector(n, -(1.0f + mover.motion.bounce) * vn));
    mover.motion.speed = storedSpeed(v);
    emitNoise(mover.spawn.position, vn * vn, mover.unitId, mover.spawn.roomIndex);
    playUnitAudible(&mover, kCollideAudibleEvent, 0);
  }
  return true;
}

bool collideUnits(Unit* a, Unit* b) { return a && b && a != b && collideUnits(*a, *b); }

}  // namespace units

/*
 * Advances a unit through one tick of motion: it chooses a movement mode from height and speed,
 * sums the surrounding forces, turns the command into thrust and integrates velocity, position and
 * rotation. The steps communicate through unit.motion and the spawn velocity rather than through
 * return values. integrateUnitPhysics starts from the thrust and force already stored there, so
 * computeThrust and accumulateForces must have run before it; it then calls both again at a trial
 * velocity. The contact mode decides which forces and which drive apply, so a mode change alters
 * all later steps.
 */
#include "units/unit_physics.h"

#include <algorithm>
#include <cmath>

#include "core/config_table.h"
#include "core/vector_math.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"

namespace units {

namespace {

using core::Vector3;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr int32_t kPlayer = kPlayerKind;
constexpr int32_t kProjectileKind = 46;
constexpr int32_t kBatType = 273;
constexpr int32_t kCollideEvent = 24;

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v less its part along the unit normal n.
Vector3 alongGround(const Vector3& v, const Vector3& n) {
  return core::vectorDifference(v, core::scaledVector(n, core::dotVectors(v, n)));
}

float tickStep() { return unitServices().tickStep(); }

bool attractOrAutoRun() {
  const auto& config = core::gConfig();
  return config.getConfigInt(cfg::kAttractMode) != 0 || config.getConfigInt(cfg::kAutoRun) != 0;
}

// The leg drive, which auto-run replaces for the player's unit.
float legDrive(const Unit& unit) {
  // A mass of 125 gives a drive of about 408.3 here, whatever the unit's own foot drive is.
  if (unit.baseKind == kPlayer && core::gConfig().getConfigInt(cfg::kAutoRun) != 0)
    return unit.motion.mass * 3.2666667f;
  return unit.motion.driveForces[kModeFoot];
}

// sqrt(leg drive / speed damping); 0 without damping.
float walkingSpeed(const Unit& unit) {
  // This is the speed at which a full command's drive and the quadratic damping in computeThrust
  // cancel. Drive 400 with damping 100 gives 2, since 100 * 2 * 2 = 400. The mode switches use it
  // as their yardstick.
  const float damping = unit.motion.speedDamping;
  return damping > kPhysicsTolerance ? std::sqrt(legDrive(unit) / damping) : 0.0f;
}

// The fly drive beats both the leg and the slide drive.
bool holdsAltitude(const Unit& unit) {
  const float fly = unit.motion.driveForces[kModeFly];
  return fly > legDrive(unit) && fly > unit.motion.driveForces[kModeSlide];
}

// The vertical thrust of a flyer keeping to its goal's height.
void altitudeHold(Unit& unit, float swoop, float drive) {
  UnitMotion& m = unit.motion;
  // The drive is a divisor below, so a flyer without drive keeps the thrust it had.
  if (drive <= kPhysicsTolerance) return;
  const float lifeMax = unit.current.healthMax;
  const float r = lifeMax > 0.0f ? std::max(0.0f, unit.current.health / lifeMax) : 0.0f;
  // Health sets the lift. At the goal's height, at rest and without swoop, the thrust is (r + 0.8)
  // times the weight: exactly the weight at 20% health, 1.8 times it at full health. A healthy
  // flyer therefore balances about 0.44 * mass / drive above its goal, and one at zero health 0.25
  // * mass / drive below it.
  const float k = (r + 0.8f) * kGravity * drive;
  // A spring toward the goal height, damped at a tenth of critical, since sqrt(4 * k * mass) is
  // the critical value. It replaces thrust.y instead of adding to it.
  m.thrust.y = (unit.spawn.goalPoint.y - unit.spawn.position.y + m.mass / drive - 0.1f * swoop) * k -
               0.1f * std::sqrt(4.0f * k * m.mass) * unit.spawn.velocity.y;
}

// One addition or subtraction of 2 pi.
float wrapOnce(float angle) {
  // One step suffices for angles within 3 pi of zero. A turn from -3.0 to 3.0 gives 6.0, which
  // becomes about -0.28, the short way round.
  if (angle > kPi) return angle - kTwoPi;
  if (angle < -kPi) return angle + kTwoPi;
  return angle;
}

}  // namespace

float storedSpeed(const Vector3& v) {
  const float s = core::vectorLength(v);
  return s > kSpeedStoreLimit ? 1.0f : s;
}

// Without the kNoUnit test, a unit with no id would match a player id that is also kNoUnit.
bool isLocalPlayer(const Unit& unit) { return unit.unitId != kNoUnit && unit.unitId == unitServices().localPlayerId(); }

float driveForce(const Unit& unit) {
  const int32_t mode = unit.motion.contactType;
  // The mode indexes driveForces below, so values outside the range must leave first.
  if (mode < kModeFoot || mode > kModeFloat) return 0.0f;
  float drive = mode == kModeFoot ? legDrive(unit) : unit.motion.driveForces[mode];
  // Testing staminaMax first keeps the ratio from dividing by zero. With 3 of 100 stamina the
  // drive doubles; with 1 of 100 it does not.
  if (unit.baseKind == kPlayer && core::gConfig().getConfigInt(cfg::kPlayerRun) != 0 &&
      unit.current.staminaMax > 0.0f && unit.current.stamina / unit.current.staminaMax > 0.02f) {
    drive *= 2.0f;
  }
  return drive;
}

// Compares the centre's height over the floor with the half height, and the speed with the walking
// speed. The thresholds for leaving and regaining a mode differ on purpose of stability: at a
// walking speed of 2, a walker takes off above 3 but lands on its feet below 2.4. Closing that gap
// would let a unit flip between modes from tick to tick.
void updateMovementMode(Unit& unit) {
  UnitMotion& m = unit.motion;
  Vector3& v = unit.spawn.velocity;
  const float h = unit.spawn.position.y - m.floorHeight;
  const float halfHeight = m.halfHeight;
  const float s = m.speed;
  // Speed along the contact surface, so that falling onto the floor does not count as fast travel.
  const float vt = core::vectorLength(alongGround(v, m.contactNormal));
  const float vWalk = walkingSpeed(unit);
  const bool flyer = m.driveForces[kModeFly] > legDrive(unit);
  const bool propelled = unit.isSelfPropelled();
  switch (m.contactType) {
    case kModeFoot:
      if (!propelled) {
        m.contactType = h > halfHeight + 0.01f ? kModeFly : kModeSlide;
      } else if (s > 1.5f * vWalk || h > halfHeight + 0.05f || flyer) {
        m.contactType = kModeFly;
      }
      break;
    case kModeSkate:
      if (s < 1.2f * vWalk) m.contactType = kModeFoot;
      break;
    case kModeSlide:
      if (!propelled) {
        if (h > halfHeight + 0.05f) m.contactType = kModeFly;
      } else if (flyer || h > halfHeight + 0.05f) {
        m.contactType = kModeFly;
      } else if (!unit.flags.rigidBody && vt < 2.0f) {
        m.contactType = kModeFoot;
      }
      break;
    case kModeFly:
      if (!propelled) {
        if (h < halfHeight + 0.03f) {
          m.contactType = kModeSlide;
          // An unpropelled object loses its vertical speed on touching down, so it slides on
          // without a bounce.
          v.y = 0.0f;
        }
      } else if (h <= m.quarterHeight + 0.01f) {
        // A body this low goes into a slide unless it is already moving off the surface at 0.1 or
        // more.
        if (core::dotVectors(v, m.contactNormal) < 0.1f) m.contactType = kModeSlide;
      } else if (!unit.flags.rigidBody && h < halfHeight + 0.04f && m.driveForces[kModeFly] < legDrive(unit) &&
                 vt < 1.2f * vWalk) {
        m.contactType = kModeFoot;
        playUnitAudible(&unit, kCollideEvent, 0);
      }
      break;
    case kModeFloat:
      if (s < 0.2f * vWalk && h < halfHeight) {
        m.contactType = kModeFoot;
      } else if (h < m.radius + 0.02f) {
        m.contactType = kModeSlide;
      }
      break;
    default: break;
  }
  // Clearing the flag also hands rotation back from the tumble quaternion to the heading spring in
  // integrateUnitPhysics, which then turns the object toward the angles set here.
  if (unit.flags.tumbling && m.contactType != kModeFly) {
    // Landed: it settles flat on the floor, keeping its yaw.
    unit.flags.tumbling = 0;
    Vector3 n = m.contactNormal;
    const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), unit.spawn.roomIndex);
    if (room) world::floorHeightAt(*room, unit.spawn.position.x, unit.spawn.position.z, m.radius, &n, false);
    // n.y is the divisor, so a vertical surface leaves the target tilt alone. A level floor gives
    // zero tilt; a normal of (0, 0.8, 0.6) gives an x angle of -atan(0.75), about -0.64.
    if (std::fabs(n.y) > kPhysicsTolerance) {
      m.targetHeading.x = -std::atan(n.z / n.y);
      m.targetHeading.z = -std::atan(n.x / n.y);
    }
  }
}

void applyImpulses(Unit& unit) {
  if (unit.flags.isStatic) return;
  Vector3& v = unit.spawn.velocity;
  // The impulse is a change of velocity, not scaled by mass or tick step. It is cleared afterwards
  // so that it acts once.
  v = core::vectorSum(v, unit.motion.impulse);
  unit.motion.speed = storedSpeed(v);
  unit.motion.impulse = {0.0f, 0.0f, 0.0f};
}

// Builds the sum of weight, friction, drag and external pushes in m.force, overwriting the last
// one. It can also change the velocity itself, when a slide comes to rest.
void accumulateForces(Unit& unit) {
  UnitMotion& m = unit.motion;
  Vector3& v = unit.spawn.velocity;
  const Vector3& n = m.contactNormal;
  const float weight = kGravity * m.mass;
  Vector3 force{0.0f, 0.0f, 0.0f};
  Vector3 dragged = v;
  if (m.contactType == kModeFly) force.y -= weight;
  if (m.contactType == kModeSlide) {
    // Small vertical speeds are dropped from the copy, so slight bobbing adds neither friction nor
    // drag.
    if (std::fabs(dragged.y) < 0.7f) dragged.y = 0.0f;
    const Vector3 vt = alongGround(dragged, n);
    const float along = core::vectorLength(vt);
    if (along > 0.17f) {
      // Friction has a fixed size of 0.75 times the weight, against the direction of travel: mass
      // 10 weighs 150 and is braked with 112.5. The threshold above also keeps the divisor away
      // from zero.
      force = core::vectorSum(force, core::scaledVector(vt, -0.75f * weight / along));
    } else {
      v = {0.0f, 0.0f, 0.0f};
    }
  }
  const float c = m.contactType == kModeFloat ? m.waterDrag : m.airDrag;
  // Drag grows with the square of the speed: a coefficient of 2 at speed 4 gives 32.
  force = core::vectorDifference(force, core::scaledVector(dragged, c * core::vectorLength(dragged)));
  if ((m.contactType == kModeFoot || m.contactType == kModeSlide) && !unit.isSelfPropelled()) {
    const Vector3 g{0.0f, -weight, 0.0f};
    // The ground carries the part of the weight along its normal, leaving the downhill pull. On a
    // level floor that is zero.
    force = core::vectorSum(force, alongGround(g, n));
  }
  m.force = core::vectorSum(force, m.externalForce);
  // External force lasts for one evaluation, so whoever applies a lasting push must add it again.
  m.externalForce = {0.0f, 0.0f, 0.0f};
}

void computeThrust(Unit& unit) {
  UnitMotion& m = unit.motion;
  Vector3& v = unit.spawn.velocity;
  const float weight = kGravity * m.mass;
  // The flag itself: the NoAI rule does not take the thrust away.
  if (!unit.flags.selfPropelled) {
    // Hover thrust equals the weight that accumulateForces subtracts in flight, so the two cancel.
    m.thrust = unit.flags.hover ? Vector3{0.0f, weight, 0.0f} : Vector3{0.0f, 0.0f, 0.0f};
    return;
  }
  const float drive = driveForce(unit);
  const float h = unit.spawn.position.y - m.floorHeight;
  const float halfHeight = m.halfHeight;
  auto driven = [&] {
    return core::vectorDifference(core::scaledVector(m.command, drive),
                                  core::scaledVector(v, m.speedDamping * core::vectorLength(v)));
  };
  switch (m.contactType) {
    case kModeFoot:
      m.thrust = driven();
      if (h < halfHeight + 0.2f) {
        // Within 0.2 above standing height a spring holds the body at half its height over the
        // floor, damped at about two thirds of critical. A body below that height is pushed up,
        // one above it pulled down.
        const float k = kGravity * drive * 0.66f;
        m.thrust.y += (halfHeight - h) * k - 0.666f * std::sqrt(4.0f * k * m.mass) * v.y;
      }
      break;
    case kModeFly: {
      m.thrust = driven();
      // Without steering, a unit slower than half of what its drive adds in a tick is stopped
      // outright. Drive 500, mass 125 and a step of 0.05 put the limit at 0.1. The vertical speed
      // stays, so a fall continues.
      if (!unit.flags.steering && m.mass > kPhysicsTolerance &&
          core::vectorLength(v) < 0.5f * tickStep() * drive / m.mass) {
        v.x = 0.0f;
        v.z = 0.0f;
        m.thrust = {0.0f, 0.0f, 0.0f};
        m.speed = storedSpeed(v);
      }
      if (unit.baseKind == kProjectileKind || unit.spawn.unitTypeId == kBatType) {
        m.thrust.y += weight;  // straight flight, whatever gravity does
      } else if (holdsAltitude(unit)) {
        altitudeHold(unit, m.swoopFactor / kGravity * core::dotVectors(v, v), drive);
      }
      break;
    }
    case kModeSlide:
      m.thrust = {0.0f, 0.0f, 0.0f};
      // Altitude hold is the one thrust left while sliding; it lets a flyer lift off again.
      if (holdsAltitude(unit) && unit.baseKind != kProjectileKind) {
        altitudeHold(unit, m.swoopFactor / kGravity * m.speed * m.speed, drive);
      }
      break;
    default: m.thrust = {0.0f, 0.0f, 0.0f}; break;
  }
  const float lean = unit.flight.leanFactor;
  // The body leans with its thrust: a horizontal push as large as the weight gives 45 degrees
  // times leanFactor. It is taken before the cap below, and added to the target heading rather
  // than replacing it.
  m.targetHeading.x += std::atan2(-m.thrust.z, weight) * lean;
  m.targetHeading.z += std::atan2(-m.thrust.x, weight) * lean;
  const float thrustLength = core::vectorLength(m.thrust);
  // Scaling the whole vector limits its size but keeps its direction.
  if (thrustLength > kThrustCap) m.thrust = core::scaledVector(m.thrust, kThrustCap / thrustLength);
  if (!finite(v)) v = {0.0f, 0.0f, 0.0f};
  if (!finite(m.thrust)) m.thrust = {0.0f, 0.0f, 0.0f};
}

void integrateUnitPhysics(Unit& unit) {
  UnitMotion& m = unit.motion;
  Vector3& v = unit.spawn.velocity;
  // Without mass nothing can move it (a body of no width).
  if (m.mass <= kPhysicsTolerance) return;
  const float dt = tickStep();
  // First stage: the velocity change from the thrust and force already stored. The new velocity is
  // a trial one that the evaluation below reads.
  const Vector3 dv1 = core::scaledVector(core::vectorSum(m.thrust, m.force), dt / m.mass);
  v = core::vectorSum(v, dv1);
  m.speed = core::vectorLength(v);
  // Both evaluated again at the trial velocity.
  computeThrust(unit);
  accumulateForces(unit);
  // Back to the starting velocity, because the blend below adds the weighted changes itself.
  v = core::vectorDifference(v, dv1);
  m.speed = core::vectorLength(v);
  const Vector3 a2 = core::scaledVector(core::vectorSum(m.thrust, m.force), 1.0f / m.mass);
  // The first change counts 5/8 and the second 3/8. Changes of 0.8 and 0.4 give 0.5 + 0.15 = 0.65.
  v = core::vectorSum(v, core::vectorSum(core::scaledVector(dv1, 0.625f), core::scaledVector(a2, 0.375f * dt)));
  // The integrator's own result is checked too, so that a runaway value
  // never reaches the position or other units.
  if (!finite(v)) v = {0.0f, 0.0f, 0.0f};
  m.speed = storedSpeed(v);

  core::Vector3& p = unit.spawn.position;
  // Stored before the move, so it holds where this tick began.
  unit.aiExtra.previousPosition = p;
  p = core::vectorSum(p, core::scaledVector(v, dt));
  moveUnitAudible(unit);
  // Projectiles end here and keep their rotation.
  if (unit.baseKind == kProjectileKind) return;

  Vector3& heading = unit.spawn.rotation;
  Vector3& w = m.angularVelocity;
  if (!unit.flags.tumbling) {
    Vector3 e = core::vectorDifference(m.targetHeading, heading);
    // Yaw takes the short way round; without the wrap a turn across pi would spin almost a full
    // circle.
    e.y = wrapOnce(e.y);
    const bool controlled = unit.baseKind == kPlayer && !attractOrAutoRun();
    // With damping 20, the stiffer spring answers faster and overshoots a little (critical damping
    // would be about 24.5), while 75 settles without overshoot (about 17.3).
    const float stiffness = controlled ? 150.0f : 75.0f;
    Vector3 k{stiffness, stiffness, stiffness};
    Vector3 c{20.0f, 20.0f, 20.0f};
    if (unit.item.fallenOver) {
      // A fallen object is no longer pulled to a target yaw; its remaining spin just dies away.
      k.y = 0.0f;
      c.y = 4.0f;
    }
    auto accel = [&](const Vector3& spin) {
      return Vector3{k.x * e.x - c.x * spin.x, k.y * e.y - c.y * spin.y, k.z * e.z - c.z * spin.z};
    };
    const Vector3 dw1 = core::scaledVector(accel(w), dt);
    // The same 5/8 and 3/8 blend as for the velocity, with the angle error e held fixed across
    // both stages.
    const Vector3 acc2 = accel(core::vectorSum(w, dw1));
    w = core::vectorSum(w, core::vectorSum(core::scaledVector(dw1, 0.625f), core::scaledVector(acc2, 0.375f * dt)));
    heading = core::vectorSum(heading, core::scaledVector(w, dt));
  } else {
    // q += dt/2 (w (x) q): the rotation q followed by the spin w.
    float* q = m.tumbleRotation;
    // Copies are needed because q is overwritten in place below.
    const float qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    const float px = qw * w.x + (w.y * qz - w.z * qy);
    const float py = qw * w.y + (w.z * qx - w.x * qz);
    const float pz = qw * w.z + (w.x * qy - w.y * qx);
    const float pw = -(w.x * qx + w.y * qy + w.z * qz);
    const float half = 0.5f * dt;
    q[0] += half * px;
    q[1] += half * py;
    q[2] += half * pz;
    q[3] += half * pw;
    // Each step changes the quaternion's length slightly, so it is scaled back to one to remain a
    // pure rotation.
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n > kPhysicsTolerance) {
      for (int i = 0; i < 4; ++i) q[i] /= n;
    }
  }
  // fmod brings the yaw within 2 pi of zero, which a single wrap then takes into -pi to pi.
  heading.y = wrapOnce(std::fmod(heading.y, kTwoPi));
}

}  // namespace units

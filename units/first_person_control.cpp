/*
 * Turns one tick of player input into a head heading, a camera distance, a movement command and
 * the unit's rotation matrix. The keys give a direction local to the head, which is rotated into
 * the world only after this tick's turn has been applied. Braking against the present velocity and
 * resistance to outside force are then added, and the result is kept within unit length. A unit
 * that is reeling from a hit or not conscious gets a zero command, though its head still turns.
 */
#include "units/first_person_control.h"

#include <algorithm>
#include <cmath>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/vector_math.h"
#include "platform/d3dx/d3dx_math.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"

namespace units {

namespace {

using core::Vector3;
namespace d3dx = platform::d3dx;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kLowestEye = -0.2f;
constexpr float kTurnRate = 1.125f;
constexpr float kMouseTurn = 0.007f;
constexpr float kJumpSpeed = 8.0f;
constexpr float kJumpSpacing = 0.5f;
// Pitch limits in radians, about -85.7 and 62.1 degrees.
constexpr float kLowestPitch = -1.4959966f;
constexpr float kHighestPitch = 1.0833079f;

constexpr uint16_t kForward = 1;
constexpr uint16_t kBack = 2;
constexpr uint16_t kTurnLeft = 4;
constexpr uint16_t kTurnRight = 8;
constexpr uint16_t kLookUp = 16;
constexpr uint16_t kLookDown = 32;
constexpr uint16_t kJump = 64;
constexpr uint16_t kStrafeLeft = 256;
constexpr uint16_t kStrafeRight = 512;

// Only shortens: (3, 0, 4) becomes (0.6, 0, 0.8), while a vector shorter than one keeps its
// length, so a gentle command stays gentle.
Vector3 clampedToUnit(const Vector3& v) {
  const float length = core::vectorLength(v);
  return length > 1.0f ? core::scaledVector(v, 1.0f / length) : v;
}

// Roll first, then pitch, then yaw (row vectors).
void yawPitchRoll(d3dx::Matrix* out, float yaw, float pitch, float roll) {
  d3dx::Matrix ry, rx, rz;
  d3dx::matrixRotationY(&ry, yaw);
  d3dx::matrixRotationX(&rx, pitch);
  d3dx::matrixRotationZ(&rz, roll);
  d3dx::matrixMultiply(out, &rz, &rx);
  d3dx::matrixMultiply(out, out, &ry);
}

}  // namespace

void steerFirstPerson(Unit& unit) {
  const float dt = unitServices().tickStep();
  UnitMotion& m = unit.motion;
  const auto& config = core::gConfig();
  const uint16_t bits = unit.intent.flags;
  unit.ai.alertnessLevel = 1.0f;

  // A body on the ground lowers the eye to the floor.
  if (isKnockedOutOrDead(unit)) {
    // Sinks by 2 units a second and stops at -0.2.
    m.halfHeight = std::max(m.halfHeight - 2.0f * dt, kLowestEye);
    m.quarterHeight = std::max(m.quarterHeight - 2.0f * dt, kLowestEye);
  } else {
    m.quarterHeight = m.height * 0.125f;
  }

  const bool conscious = isConscious(unit);
  Vector3 local{};
  bool strafing = false;
  bool walking = false;
  if (conscious && config.getConfigInt(cfg::kUserCamera) != 0) {
    // Opposite keys cancel to zero, which counts as no strafing, so that axis is braked below.
    local.x = ((bits & kStrafeRight) ? 1.0f : 0.0f) - ((bits & kStrafeLeft) ? 1.0f : 0.0f);
    local.z = ((bits & kForward) ? 1.0f : 0.0f) - ((bits & kBack) ? 1.0f : 0.0f);
    strafing = local.x != 0.0f;
    walking = local.z != 0.0f;
    // Makes a diagonal no faster than a straight walk: (1, 0, 1) becomes about (0.71, 0, 0.71).
    // The length test avoids dividing by zero when no key is held.
    const float length = core::vectorLength(local);
    if (length > 0.0001f) local = core::scaledVector(local, 1.0f / length);
    if (bits & kJump) {
      local.y += 1.0f;
      const float aboveFloor = unit.spawn.position.y - m.floorHeight;
      // The height test also lets a body just off the floor jump: with a half height of 1.0, 1.1
      // above the floor is enough and 1.3 is not. The timer must fall below zero again before the
      // next jump.
      if (unit.ai.behaviorTimer < 0.0f && (m.contactType == kModeFoot || aboveFloor < m.halfHeight + 0.2f)) {
        unit.spawn.velocity.y += kJumpSpeed;
        m.contactType = kModeFly;
        unit.ai.behaviorTimer = kJumpSpacing;
      }
    }
    // The eye comes back up after a fall, but a tall body is not shrunk.
    if (m.halfHeight < 1.0f) m.halfHeight = std::min(m.halfHeight + dt, 1.0f);
  }

  const float r = kTurnRate * dt;
  float yawChange = 0.0f;
  float pitchChange = 0.0f;
  if (bits & kTurnRight) yawChange += r;
  if (bits & kTurnLeft) yawChange -= r;
  if (bits & kLookDown) pitchChange = -r;
  if (bits & kLookUp) pitchChange += r;

  float sensitivity = config.getConfigFloat(cfg::kMouseSensitivity);
  // A sensitivity that is zero, negative or tiny counts as 1, so the mouse still turns the head.
  if (sensitivity < kPhysicsTolerance) sensitivity = 1.0f;
  pitchChange -= unit.intent.smoothedMouseY() * sensitivity * kMouseTurn;
  yawChange += unit.intent.smoothedMouseX() * sensitivity * kMouseTurn;

  const float wheel = -static_cast<float>(unit.intent.wheel);
  // Beyond 5 the distance changes by a tenth per wheel unit; at 5 or less it snaps to 0 or out to
  // 5.01, just far enough for the proportional branch next tick. From 5.01, a wheel of 1 gives
  // about 4.51, and the following tick gives 0 unless the wheel is negative.
  if (m.cameraDistance > 5.0f) {
    m.cameraDistance += m.cameraDistance * 0.1f * wheel;
  } else {
    m.cameraDistance = wheel > 0.0f ? 5.01f : 0.0f;
  }
  // Comes after the mouse and wheel have been read for this tick.
  unit.intent.endIntentFrame();

  Vector3& head = m.headHeading;
  head.x = std::clamp(head.x + pitchChange, kLowestPitch, kHighestPitch);
  head.y += yawChange;
  // One correction is enough while a tick turns less than a full circle: 3.2 becomes about -3.08.
  if (head.y > kPi) {
    head.y -= kTwoPi;
  } else if (head.y < -kPi) {
    head.y += kTwoPi;
  }

  const float psi = head.y;
  // Rotates the local direction by the yaw: at a yaw of 0 forward is +z, at a quarter turn it is
  // +x.
  Vector3 w{local.x * std::cos(psi) + local.z * std::sin(psi), local.y,
            local.z * std::cos(psi) - local.x * std::sin(psi)};
  Vector3 forward;
  unit.unitForwardVector(forward);
  if (m.contactType != kModeFly) {
    // Off the air, looking up or down must not shorten the forward axis that the speed is measured
    // along.
    forward.y = 0.0f;
    const float length = core::vectorLength(forward);
    if (length > kPhysicsTolerance) forward = core::scaledVector(forward, 1.0f / length);
  }

  const Vector3& v = unit.spawn.velocity;
  const float drive = driveForce(unit);
  // Converts a force to command units, where 1 is the whole drive; without drive the force terms
  // drop out.
  const float perDrive = drive > kPhysicsTolerance ? 1.0f / drive : 0.0f;
  const float along = core::dotVectors(v, forward);
  // Letting go of a key brakes the motion along its axis.
  if (dt > 0.001f) {
    // The share of the drive that would take away half the speed in one tick. Mass 80, a step of
    // 0.02 and a drive of 4000 give 0.5 per unit of speed.
    const float brake = 0.5f * m.mass / dt * perDrive;
    if (!walking) w = core::vectorDifference(w, core::scaledVector(forward, along * brake));
    if (!strafing) {
      Vector3 across = core::vectorDifference(v, core::scaledVector(forward, along));
      // Leaves the vertical speed out, so a fall or jump is not braked.
      across.y = 0.0f;
      w = core::vectorDifference(w, core::scaledVector(across, brake));
    }
  }
  w = clampedToUnit(w);
  // Slows walking backwards to 0.4. A unit still moving forward keeps the full command, so its
  // stopping is not weakened.
  if (along < 0.01f && core::dotVectors(w, forward) < -0.5f && m.contactType == kModeFoot) {
    w = core::scaledVector(w, 0.4f);
  }

  if (unit.timers.hitTimer < 0.0f && conscious) {
    // Leans against the outside force on the ground plane; the sum is clamped again because this
    // can push it past one.
    w.x -= m.force.x * perDrive;
    w.z -= m.force.z * perDrive;
    m.command = clampedToUnit(w);
    unit.flags.steering = (strafing || walking) ? 1 : 0;
  } else {
    m.command = {0.0f, 0.0f, 0.0f};
    unit.flags.steering = 0;
  }

  const Vector3& h = unit.spawn.rotation;
  // The body's own tilt, turned by its yaw, is added to the head's. With no tilt, pitch is just
  // -head.x and roll is head.z.
  const float pitch = -(std::cos(h.y) * h.x + std::sin(h.y) * h.z + head.x);
  const float roll = std::cos(h.y) * h.z - std::sin(h.y) * h.x + head.z;
  yawPitchRoll(&unit.rotationMatrix, head.y, pitch, roll);
  m.targetHeading = {0.0f, head.y, 0.0f};
}

}  // namespace units

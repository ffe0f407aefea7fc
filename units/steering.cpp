/*
 * Works out where a unit faces, how it tilts and how hard it pushes for one tick. computeSteering
 * first lets faceLookPoint and lean set the heading and lean factor, then builds the command as a
 * share of the unit's drive force, so a length of 1 stands for full drive. The results stay in the
 * unit's motion, flight, flags and rotation matrix.
 */
#include "units/steering.h"

#include <cmath>

#include "core/vector_math.h"
#include "database/unit_vocabulary.h"
#include "platform/d3dx/d3dx_math.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"

namespace units {

namespace {

using core::Vector3;
namespace d3dx = platform::d3dx;

constexpr float kPi = 3.14159265358979f;
constexpr float kSpring = 39.47842f;    // 4 pi squared: one cycle a second per unit of mass
constexpr float kDamping = 25.132741f;  // 8 pi: twice the critical damping
constexpr int32_t kSchismatic = 167;

// Shorter vectors, zero included, pass unchanged, so the division never meets a zero length.
Vector3 clampedToUnit(Vector3 v) {
  const float length = core::vectorLength(v);
  return length > 1.0f ? core::scaledVector(v, 1.0f / length) : v;
}

void faceLookPoint(Unit& unit) {
  const Vector3 d = core::vectorDifference(unit.motion.lookPoint, unit.spawn.position);
  // Within 0.3 of the look point the old facing is kept, as a direction over so short a distance
  // would swing about.
  if (!(core::vectorLength(d) > 0.3f)) return;
  // Yaw is zero along +z and grows toward +x: a look point straight along +x gives half pi.
  float yaw = std::atan2(d.x, d.z);
  float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  if (yaw >= kPi) yaw -= 2.0f * kPi;
  if (pitch >= kPi) pitch -= 2.0f * kPi;
  d3dx::Matrix rx, ry, rz, s, m;
  // A positive turn about x tips +z downward, so the pitch is negated to look up at a higher
  // point.
  d3dx::matrixRotationX(&rx, -pitch);
  d3dx::matrixRotationY(&ry, yaw);
  d3dx::matrixRotationZ(&rz, 0.0f);
  d3dx::matrixScaling(&s, unit.spawn.scale.x, unit.spawn.scale.y, unit.spawn.scale.z);
  d3dx::matrixMultiply(&m, &rx, &ry);
  d3dx::matrixMultiply(&m, &m, &rz);
  // D3DX matrices act on row vectors, so the factors apply from left to right: pitch, yaw, then
  // scale.
  d3dx::matrixMultiply(&unit.rotationMatrix, &m, &s);
  unit.motion.targetHeading.y = yaw;
}

void lean(Unit& unit) {
  UnitMotion& m = unit.motion;
  if (m.contactType != kModeFly) {
    if (isCrawlingType(unit.spawn.unitTypeId)) {
      const Vector3& n = m.contactNormal;
      // A nearly vertical surface has almost no y in its normal, so the old tilt is kept instead
      // of dividing by it. For a normal of (0, 0.8, -0.6) the x heading is atan(0.75), about 0.64
      // radians.
      if (std::fabs(n.y) > kPhysicsTolerance) {
        m.targetHeading.x = std::atan(-n.z / n.y);
        m.targetHeading.z = std::atan(-n.x / n.y);
      }
    } else {
      m.targetHeading.x = 0.0f;
      m.targetHeading.z = 0.0f;
    }
    unit.flight.leanFactor = groundLeanFactor(unit.spawn.unitTypeId);
    return;
  }
  const float* f = m.driveForces;
  if (f[kModeFly] >= f[kModeFoot] && f[kModeFly] >= f[kModeSlide]) {
    m.targetHeading.x = 0.0f;
    m.targetHeading.z = 0.0f;
    unit.flight.leanFactor = 1.0f;
  } else {
    // Here the x and z headings keep their last values; only the factor drops to zero.
    unit.flight.leanFactor = 0.0f;
  }
}

}  // namespace

bool isCrawlingType(int32_t t) {
  return (t >= 146 && t <= 154) || (t >= 192 && t <= 200) || t == 264 || (t >= 269 && t <= 272);
}

// The tested types do not overlap, so the order of the tests does not affect the answer.
float groundLeanFactor(int32_t t) {
  if (isCrawlingType(t)) return 0.3f;
  if (t >= 171 && t <= 188) return -1.0f;
  if (t == kSchismatic) return 0.4f;
  return 0.7f;
}

// The first exit leaves the last command standing, while a negative alertness clears it.
void computeSteering(Unit& unit) {
  if (isKnockedOutOrDead(unit) || unit.unitClass == kClassNone || unit.spawn.roomIndex < 0) return;
  UnitMotion& m = unit.motion;
  if (unit.ai.alertnessLevel < 0.0f) {
    m.command = {0.0f, 0.0f, 0.0f};
    return;
  }
  faceLookPoint(unit);
  lean(unit);

  const float mass = m.mass;
  const float drive = driveForce(unit);
  unit.flags.steering = 1;
  // Without a drive or a mass there is nothing to divide by: no command.
  if (drive <= kPhysicsTolerance || mass <= kPhysicsTolerance) {
    m.command = {0.0f, 0.0f, 0.0f};
    return;
  }
  const Vector3& v = unit.spawn.velocity;
  const Vector3 toGoal = core::vectorDifference(unit.spawn.goalPoint, unit.spawn.position);
  // Spring pull minus damping, divided by the drive. At rest with mass 1 and drive 100, a goal 1
  // away asks for about 0.39, and one 5 away asks for 1.97, which the clamp cuts to 1.
  Vector3 command = core::scaledVector(
      core::vectorDifference(core::scaledVector(toGoal, kSpring * mass), core::scaledVector(v, kDamping * mass)),
      1.0f / drive);
  const float* f = m.driveForces;
  // Without flight as the strongest drive, a unit cannot push itself up or down.
  if (!(f[kModeFly] >= f[kModeFoot] && f[kModeFly] >= f[kModeSlide])) command.y = 0.0f;
  command = clampedToUnit(command);

  if (unit.unitClass == kClassActor && unit.baseKind != static_cast<int32_t>(database::UnitKind::kProjectile)) {
    // Counters the horizontal force already on the unit: 20 against a drive of 100 takes off 0.2.
    command.x -= m.force.x / drive;
    command.z -= m.force.z / drive;
    command = clampedToUnit(command);
  }

  const float distance = core::vectorLength(toGoal);
  const float step = unitServices().tickStep();
  // Far from the goal and moving fast, the unit also sheds its sideways drift. The step test keeps
  // the division below from blowing up.
  if (distance > 2.5f && m.speed > 2.0f && step > 0.001f) {
    const Vector3 u = core::scaledVector(toGoal, 1.0f / distance);
    Vector3 across = core::vectorDifference(v, core::scaledVector(u, core::dotVectors(u, v)));
    across.y = 0.0f;
    // The push that would stop the drift within one tick. With mass 1, drift 2, step 0.05 and
    // drive 100 it adds 0.4. It comes after the last clamp, so the command can end up longer than
    // 1.
    command = core::vectorSum(command, core::scaledVector(across, -mass / step / drive));
  }
  m.command = command;
}

}  // namespace units

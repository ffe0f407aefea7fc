// The unit's world matrix: scale, the pivot to the origin, the body's
// rotation, then the position; a unit on the floor is snapped to it.
#include <algorithm>

#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_services.h"

namespace units {

namespace {

namespace d3dx = platform::d3dx;

constexpr float kPi = 3.14159265f;
constexpr int32_t kAnkleBiterKind = 38;
constexpr int32_t kMonsterKind = 39;
constexpr int32_t kDeathAction = 5;
constexpr int32_t kAiStateLifted = 23;
constexpr int32_t kAiStateHeld = 24;

d3dx::Matrix product(const d3dx::Matrix& a, const d3dx::Matrix& b) {
  d3dx::Matrix out;
  d3dx::matrixMultiply(&out, &a, &b);
  return out;
}

d3dx::Matrix rotationX(float angle) {
  d3dx::Matrix m;
  d3dx::matrixRotationX(&m, angle);
  return m;
}

d3dx::Matrix translation(float x, float y, float z) {
  d3dx::Matrix m;
  d3dx::matrixTranslation(&m, x, y, z);
  return m;
}

// Roll about z, then pitch about x, then yaw about y.
d3dx::Matrix yawPitchRoll(float yaw, float pitch, float roll) {
  d3dx::Matrix rz, ry;
  d3dx::matrixRotationZ(&rz, roll);
  d3dx::matrixRotationY(&ry, yaw);
  return product(product(rz, rotationX(pitch)), ry);
}

// How far the body turns over as its death animation plays; 0 for kinds
// that do not.
float deathTurn(const Unit& unit) {
  const int32_t kind = unit.baseKind;
  if (kind != kMonsterKind && kind != kAnkleBiterKind && kind != kPlayerKind) return 0.0f;
  const UnitAnimationState& a = unit.animation;
  const int32_t action = a.overrideOn ? a.overrideVariant : a.action;
  if (action != kDeathAction || a.duration <= 0.01f) return 0.0f;
  float angle = kind == kAnkleBiterKind ? 3.0f * kPi : kPi;
  switch (unit.spawn.unitTypeId) {
    case 213: angle *= 1.5f; break;
    case 167:
    case 209:
    case 211: angle = 0.0f; break;
    default: break;
  }
  return angle * a.time / a.duration;
}

}  // namespace

void buildUnitWorldMatrix(Unit& unit, d3dx::Matrix& out, const core::Vector3& angles, const core::Vector3& position,
                          const core::Vector3& scale) {
  d3dx::Matrix s, ry, rz, r;
  d3dx::matrixScaling(&s, scale.x, scale.y, scale.z);
  const d3dx::Matrix rx = rotationX(-angles.x);
  d3dx::matrixRotationY(&ry, angles.y);
  d3dx::matrixRotationZ(&rz, angles.z);
  const core::BoundingBox& box = unit.bounds.mainLocalBox;
  const UnitServices& services = unitServices();
  if (unit.flags.tumbling) {
    const float* q = unit.motion.tumbleRotation;
    const d3dx::Quaternion quaternion{q[0], q[1], q[2], q[3]};
    d3dx::matrixRotationQuaternion(&r, &quaternion);
  } else if (unit.item.fallenOver) {
    // Tipped over about the body's longer side.
    d3dx::Matrix tip;
    if (box.max.x - box.min.x < box.max.z - box.min.z) {
      d3dx::matrixRotationZ(&tip, unit.item.tipAngle);
    } else {
      tip = rotationX(-unit.item.tipAngle);
    }
    r = product(product(product(tip, ry), rx), rz);
  } else if (isLocalPlayer(unit) && unit.motion.cameraDistance < kPhysicsTolerance && !services.gamePaused() &&
             !services.consoleCameraRaised()) {
    // The body follows the head, turning about the eye.
    const core::Vector3& head = unit.spawn.facing;
    r = product(product(translation(0.0f, -0.7f, 0.0f), yawPitchRoll(head.y, -head.x, head.z)),
                translation(0.0f, 0.7f, 0.0f));
  } else {
    r = product(product(ry, rx), rz);
  }
  if (const float turn = deathTurn(unit); turn != 0.0f) r = product(rotationX(-turn), r);
  // Eagles and dragons are drawn pitched by an eighth turn.
  const int32_t type = unit.spawn.unitTypeId;
  if (type == 274 || type == 441 || type == 442 || type == 443) r = product(rotationX(-0.7853982f), r);
  unit.rotationMatrix = r;

  const float pivotY = (box.min.y + box.max.y) * 0.5f;
  const d3dx::Matrix pivot = translation(-unit.motion.boxCentre.x, -pivotY, -unit.motion.boxCentre.z);
  unit.pivotMatrix = pivot;
  out = product(product(product(s, pivot), r), translation(position.x, position.y, position.z));

  const bool snaps =
      unit.baseKind == kAnkleBiterKind || (!unit.flags.isStatic && unit.flags.collides && unit.spawn.roomIndex != -1 &&
                                           unit.ai.aiState != kAiStateLifted && unit.ai.aiState != kAiStateHeld);
  if (!snaps) return;
  const float y =
      unit.item.fallenOver ? unit.motion.floorHeight + unit.motion.halfHeight : unit.motion.floorHeight - box.min.y;
  out.m[3][1] = unit.motion.contactType == kModeFly ? std::max(out.m[3][1], y) : y;
}

}  // namespace units

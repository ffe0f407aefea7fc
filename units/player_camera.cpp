/*
 * Derives the local player's view matrix and sound listener from the unit's position, rotation,
 * yaw and camera distance. updatePlayerCamera picks one of two views by a config value.
 * updateCameraDistance and turnCameraByEdge prepare the distance and yaw that the views read. The
 * config table is shared state in both directions, since the clamped distance, the choice of view
 * and the used-up rotate requests are written back to it.
 */
#include "units/player_camera.h"

#include <cmath>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/renderer_base.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_services.h"

namespace units {

namespace d3dx = platform::d3dx;

namespace {

constexpr float kEyeHeight = 0.7f;
constexpr float kShoulderOffset = 0.95f;
constexpr float kEyeForward = 0.25f;
constexpr float kNearestCamera = 8.0f;
constexpr float kFarthestCamera = 20.0f;
constexpr float kThirdPersonFrom = 5.0f;
constexpr float kEdgeTurnRate = 1.8849558f;  // 0.6 pi radians a second
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

void handToRenderer(const d3dx::Matrix& view) {
  if (render::gRenderer) render::gRenderer->setViewMatrix(view.data());
}

}  // namespace

core::Vector3 thirdPersonEye(const Unit& unit) {
  const float d = unit.motion.cameraDistance;
  d3dx::Matrix turn;
  d3dx::matrixRotationY(&turn, unit.motion.cameraYaw);
  // Height and distance behind are the same d, so the camera looks down at about 45 degrees
  // whatever the distance. With yaw 0 and d 10 the eye is (0.95, 10, -10) from the unit.
  const d3dx::Vector3 offset{kShoulderOffset, d, -d};
  d3dx::Vector3 turned;
  d3dx::vec3TransformCoord(&turned, &offset, &turn);
  const core::Vector3& p = unit.spawn.position;
  return {p.x + turned.x, p.y + turned.y, p.z + turned.z};
}

core::Vector3 firstPersonEye(const Unit& unit) {
  const core::Vector3& p = unit.spawn.position;
  const core::Vector3& heading = unit.spawn.rotation;
  return {p.x - kEyeHeight * heading.z, p.y + kEyeHeight, p.z - kEyeHeight * heading.x};
}

d3dx::Matrix thirdPersonView(const Unit& unit) {
  const core::Vector3 e = thirdPersonEye(unit);
  const core::Vector3& p = unit.spawn.position;
  const d3dx::Vector3 eye{e.x, e.y, e.z};
  const d3dx::Vector3 at{p.x, p.y, p.z};
  const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
  d3dx::Matrix view;
  d3dx::matrixLookAtLH(&view, &eye, &at, &up);
  return view;
}

void updateFirstPersonCamera(Unit& unit) {
  const core::Vector3 eye = firstPersonEye(unit);
  // Row 3 is the translation, so the inverse below carries the eye to the origin. The change stays
  // in the unit after the call.
  unit.rotationMatrix.m[3][0] = eye.x;
  unit.rotationMatrix.m[3][1] = eye.y;
  unit.rotationMatrix.m[3][2] = eye.z;
  d3dx::Matrix view;
  // A degenerate orientation keeps the view the renderer had.
  if (d3dx::matrixInverse(&view, nullptr, &unit.rotationMatrix)) {
    // Shifts the scene along the view's depth: distance 8 pushes it 7.75 away from the eye.
    view.m[3][2] += unit.motion.cameraDistance - kEyeForward;
    handToRenderer(view);
  }
  const d3dx::Matrix& r = unit.rotationMatrix;
  // Runs even when the inverse failed, so sound keeps following the eye. Row 2 is where the matrix
  // sends the z axis, used as the facing.
  unitServices().placeListener(eye, {r.m[2][0], r.m[2][1], r.m[2][2]}, {0.0f, 1.0f, 0.0f});
}

void updatePlayerCamera(Unit* player) {
  core::recordCallf("updatePlayerCamera %d", player ? player->unitId : -1);
  if (!player || !isLocalPlayer(*player)) return;
  if (core::gConfig().getConfigInt(cfg::k3rdPersonCamera) == 0) {
    updateFirstPersonCamera(*player);
    return;
  }
  handToRenderer(thirdPersonView(*player));
  const float yaw = player->motion.cameraYaw;
  // The listener stands at the unit, not at the camera, and faces the camera's way with the pitch
  // left out.
  unitServices().placeListener(player->spawn.position, {std::sin(yaw), 0.0f, std::cos(yaw)}, {0.0f, 1.0f, 0.0f});
}

void updateCameraDistance(Unit& unit) {
  auto& config = core::gConfig();
  const float d = static_cast<float>(config.getConfigInt(cfg::kDebugCameraDistance));
  unit.motion.cameraDistance = d;
  if (d < kNearestCamera) {
    unit.motion.cameraDistance = kNearestCamera;
    // The bound goes back into the config too, so a stored 3 becomes 8 in both places.
    config.setConfigInt(cfg::kDebugCameraDistance, static_cast<int32_t>(kNearestCamera));
  } else if (d > kFarthestCamera) {
    unit.motion.cameraDistance = kFarthestCamera;
    config.setConfigInt(cfg::kDebugCameraDistance, static_cast<int32_t>(kFarthestCamera));
  }
  // The clamp leaves at least 8, which is above the threshold of 5, so this stores 1.
  config.setConfigInt(cfg::k3rdPersonCamera, unit.motion.cameraDistance >= kThirdPersonFrom ? 1 : 0);
}

void resetCameraForDungeon(Unit& unit) {
  // Only the config value changes here. The unit's own distance follows at the next
  // updateCameraDistance.
  core::gConfig().resetConfigToDefault(cfg::kDebugCameraDistance);
  unit.motion.cameraYaw = kPi / 4.0f;
}

void turnCameraByEdge(Unit& unit) {
  auto& config = core::gConfig();
  bool left = false;
  bool right = false;
  unitServices().cursorAtScreenEdge(&left, &right);
  // A rotate request counts like the cursor at that edge for one call, because both requests are
  // zeroed at the end.
  left = left || config.getConfigInt(cfg::kCameraRotateLeft) != 0;
  right = right || config.getConfigInt(cfg::kCameraRotateRight) != 0;
  const UnitServices& services = unitServices();
  const float step = services.gamePaused() ? services.realFrameDelta() : services.frameDelta();
  float& yaw = unit.motion.cameraYaw;
  // Left wins when both sides are asked for.
  if (left) {
    yaw -= kEdgeTurnRate * step;
  } else if (right) {
    yaw += kEdgeTurnRate * step;
  }
  // Kept in [-pi, pi] so that the yaw does not grow without end.
  if (yaw > kPi) {
    // One full turn is enough as long as a step stays below it, which at this rate means a frame
    // of less than about 3.3 seconds.
    yaw -= kTwoPi;
  } else if (yaw < -kPi) {
    yaw += kTwoPi;
  }
  config.setConfigInt(cfg::kCameraRotateLeft, 0);
  config.setConfigInt(cfg::kCameraRotateRight, 0);
}

}  // namespace units

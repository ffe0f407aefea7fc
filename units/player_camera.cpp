#include "units/player_camera.h"

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/renderer_base.h"
#include "units/unit.h"
#include "units/unit_physics.h"

namespace units {

namespace d3dx = platform::d3dx;

namespace {

constexpr float kEyeHeight = 0.7f;
constexpr float kShoulderOffset = 0.95f;
constexpr float kEyeForward = 0.25f;

void handToRenderer(const d3dx::Matrix& view) {
  if (render::gRenderer) render::gRenderer->setViewMatrix(view.data());
}

}  // namespace

core::Vector3 thirdPersonEye(const Unit& unit) {
  const float d = unit.motion.cameraDistance;
  d3dx::Matrix turn;
  d3dx::matrixRotationY(&turn, unit.motion.cameraYaw);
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
  unit.rotationMatrix.m[3][0] = eye.x;
  unit.rotationMatrix.m[3][1] = eye.y;
  unit.rotationMatrix.m[3][2] = eye.z;
  d3dx::Matrix view;
  // A degenerate orientation keeps the view the renderer had.
  if (!d3dx::matrixInverse(&view, nullptr, &unit.rotationMatrix)) return;
  view.m[3][2] += unit.motion.cameraDistance - kEyeForward;
  handToRenderer(view);
}

void updatePlayerCamera(Unit* player) {
  core::recordCallf("updatePlayerCamera %d", player ? player->unitId : -1);
  if (!player || !isLocalPlayer(*player)) return;
  const auto& config = core::gConfig();
  player->motion.cameraDistance = static_cast<float>(config.getConfigInt(cfg::kDebugCameraDistance));
  if (config.getConfigInt(cfg::k3rdPersonCamera) == 0) {
    updateFirstPersonCamera(*player);
  } else {
    handToRenderer(thirdPersonView(*player));
  }
}

}  // namespace units

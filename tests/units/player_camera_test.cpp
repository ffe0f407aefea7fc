// The player's camera: the third-person eye behind the unit at the configured
// distance, the first-person eye, which view the setting picks, and only for
// the local player's unit. Views are checked by where they carry points.
#include <cmath>
#include <memory>

#include "core/config_ids.h"
#include "render/d3d9_renderer.h"
#include "tests/units/physics_world.h"
#include "units/player_camera.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;
namespace d3dx = platform::d3dx;

constexpr float kPi = 3.14159265f;

class PlayerCamera : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    renderer_ = std::make_unique<render::D3D9Renderer>();
    render::gRenderer = renderer_.get();
  }
  void TearDown() override {
    render::gRenderer = nullptr;
    renderer_.reset();
    core::gConfig().setConfigInt(cfg::kDebugCameraDistance, 10);
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 1);
    PhysicsWorld::TearDown();
  }
  Unit& player(core::Vector3 at) {
    Unit& u = make(0, kPlayerKind, -1, at);
    services_.player = 0;
    return u;
  }
  static void configure(int32_t thirdPerson, int32_t distance) {
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, thirdPerson);
    core::gConfig().setConfigInt(cfg::kDebugCameraDistance, distance);
  }
  // The view key, and the distance as the unit's tick left it.
  static void view(Unit& u, int32_t thirdPerson, float distance) {
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, thirdPerson);
    u.motion.cameraDistance = distance;
  }
  // Where the renderer's view carries the world point.
  core::Vector3 viewed(const core::Vector3& p) const {
    const auto& m = renderer_->viewMatrix.m;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
  static void expectNear(const core::Vector3& got, const core::Vector3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
  }

  std::unique_ptr<render::D3D9Renderer> renderer_;
};

TEST_F(PlayerCamera, TheThirdPersonEyeStandsBehindAndAboveAtTheConfiguredDistance) {
  const struct {
    int32_t distance;
    float yaw;
    core::Vector3 eye;  // the unit stands at (2, 0, 3)
  } cases[] = {
      {10, 0.0f, {2.95f, 10.0f, -7.0f}},
      {15, 0.0f, {2.95f, 15.0f, -12.0f}},
      // A quarter turn carries +z onto +x: the camera's -d goes to -x.
      {10, kPi / 2, {-8.0f, 10.0f, 2.05f}},
      {8, kPi, {1.05f, 8.0f, 11.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    units::gUnitTable().clearUnitTable();
    Unit& u = player({2.0f, 0.0f, 3.0f});
    u.motion.cameraYaw = c.yaw;
    view(u, 1, static_cast<float>(c.distance));
    units::updatePlayerCamera(&u);
    expectNear(units::thirdPersonEye(u), c.eye, "eye");
    // The view puts the eye at the origin and looks straight at the unit.
    expectNear(viewed(c.eye), {0.0f, 0.0f, 0.0f}, "eye in view");
    const float dx = c.eye.x - 2.0f, dy = c.eye.y, dz = c.eye.z - 3.0f;
    expectNear(viewed({2.0f, 0.0f, 3.0f}), {0.0f, 0.0f, std::sqrt(dx * dx + dy * dy + dz * dz)}, "unit in view");
    // Up stays up: a point above the unit is above the view's centre.
    EXPECT_GT(viewed({2.0f, 1.0f, 3.0f}).y, 0.1f);
  }
}

TEST_F(PlayerCamera, TheFirstPersonViewLooksAlongTheUnitFromItsEye) {
  Unit& u = player({1.0f, 2.0f, 3.0f});
  view(u, 0, 0.0f);
  // Facing +x: a quarter turn about the vertical axis.
  d3dx::matrixRotationY(&u.rotationMatrix, kPi / 2);
  units::updatePlayerCamera(&u);
  const core::Vector3 eye{1.0f, 2.7f, 3.0f};
  expectNear(units::firstPersonEye(u), eye, "eye");
  // The eye is kept in the rotation matrix's translation row.
  expectNear({u.rotationMatrix.m[3][0], u.rotationMatrix.m[3][1], u.rotationMatrix.m[3][2]}, eye, "row 4");
  // The camera sits a quarter unit ahead of the eye, looking along +x.
  expectNear(viewed(eye), {0.0f, 0.0f, -0.25f}, "eye in view");
  expectNear(viewed({3.0f, 2.7f, 3.0f}), {0.0f, 0.0f, 1.75f}, "ahead");
  expectNear(viewed({1.0f, 3.7f, 3.0f}), {0.0f, 1.0f, -0.25f}, "above");
  // A set distance moves the camera back along the line of sight.
  view(u, 0, 3.0f);
  units::updatePlayerCamera(&u);
  expectNear(viewed({3.0f, 2.7f, 3.0f}), {0.0f, 0.0f, 4.75f}, "ahead, from 2.75 behind the eye");
}

TEST_F(PlayerCamera, TheFirstPersonEyeMovesBackAlongTheHeadingAngles) {
  Unit& u = player({1.0f, 0.0f, 1.0f});
  u.spawn.rotation = {0.1f, 0.0f, 0.2f};
  expectNear(units::firstPersonEye(u), {1.0f - 0.14f, 0.7f, 1.0f - 0.07f}, "eye");
}

TEST_F(PlayerCamera, TheSettingPicksTheViewEachFrame) {
  Unit& u = player({0.0f, 0.0f, 0.0f});
  view(u, 1, 10.0f);
  units::updatePlayerCamera(&u);
  const float thirdPersonDepth = viewed({0.0f, 0.0f, 0.0f}).z;
  EXPECT_NEAR(thirdPersonDepth, std::sqrt(0.95f * 0.95f + 200.0f), 1e-4f);
  view(u, 0, 0.0f);
  units::updatePlayerCamera(&u);
  expectNear(viewed({0.0f, 0.7f, 1.0f}), {0.0f, 0.0f, 0.75f}, "first person, facing +z");
  view(u, 1, 10.0f);
  units::updatePlayerCamera(&u);
  EXPECT_NEAR(viewed({0.0f, 0.0f, 0.0f}).z, thirdPersonDepth, 1e-4f) << "and back";
}

TEST_F(PlayerCamera, OnlyTheLocalPlayersUnitMovesTheCamera) {
  Unit& other = make(3, kPlayerKind, -1, {5.0f, 0.0f, 5.0f});
  services_.player = 0;  // another unit is the local player's
  configure(1, 10);
  d3dx::Matrix before;
  d3dx::matrixTranslation(&before, 1.0f, 2.0f, 3.0f);
  renderer_->setViewMatrix(before.data());
  units::updatePlayerCamera(&other);
  units::updatePlayerCamera(nullptr);
  EXPECT_EQ(renderer_->viewMatrix, before);
  EXPECT_FLOAT_EQ(other.motion.cameraDistance, 0.0f);
}

TEST_F(PlayerCamera, AnOrientationWithoutInverseKeepsTheViewItHad) {
  Unit& u = player({0.0f, 0.0f, 0.0f});
  configure(0, 0);
  u.rotationMatrix = d3dx::Matrix{};  // all zero
  d3dx::Matrix before;
  d3dx::matrixTranslation(&before, 1.0f, 2.0f, 3.0f);
  renderer_->setViewMatrix(before.data());
  units::updatePlayerCamera(&u);
  EXPECT_EQ(renderer_->viewMatrix, before);
}

TEST_F(PlayerCamera, TheFrameLeavesTheDistanceToTheTick) {
  Unit& u = player({0.0f, 0.0f, 0.0f});
  configure(1, 15);
  u.motion.cameraDistance = 12.0f;
  units::updatePlayerCamera(&u);
  EXPECT_FLOAT_EQ(u.motion.cameraDistance, 12.0f) << "not rewritten from the setting";
  EXPECT_NEAR(viewed({0.0f, 0.0f, 0.0f}).z, std::sqrt(0.95f * 0.95f + 288.0f), 1e-4f);
  render::gRenderer = nullptr;
  units::updatePlayerCamera(&u);  // no renderer: nothing to hand the view to
  EXPECT_FLOAT_EQ(u.motion.cameraDistance, 12.0f);
}

TEST_F(PlayerCamera, TheDistanceIsKeptWithin8To20AndTheThirdPersonViewComesBack) {
  Unit& u = player({0.0f, 0.0f, 0.0f});
  const struct {
    int32_t setting;
    float distance;
    int32_t settingAfter;
  } cases[] = {{3, 8.0f, 8}, {8, 8.0f, 8}, {12, 12.0f, 12}, {20, 20.0f, 20}, {30, 20.0f, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    configure(0, c.setting);
    units::updateCameraDistance(u);
    EXPECT_FLOAT_EQ(u.motion.cameraDistance, c.distance);
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kDebugCameraDistance), c.settingAfter);
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::k3rdPersonCamera), 1) << "play is third person";
  }
}

TEST_F(PlayerCamera, EntryToADungeonResetsTheDistanceAndTheYaw) {
  Unit& u = player({0.0f, 0.0f, 0.0f});
  configure(1, 17);
  u.motion.cameraYaw = 2.0f;
  units::resetCameraForDungeon(u);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kDebugCameraDistance), 10);
  EXPECT_FLOAT_EQ(u.motion.cameraYaw, kPi / 4);
}

}  // namespace

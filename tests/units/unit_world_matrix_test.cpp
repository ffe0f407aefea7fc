// The unit's world matrix: the rotation by state and kind, the pivot and the
// floor snap.
#include <cmath>

#include "tests/units/physics_world.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

constexpr float kPi = 3.14159265f;

class UnitWorldMatrix : public PhysicsWorld {
 protected:
  // Where the model point lands.
  static core::Vector3 apply(const platform::d3dx::Matrix& m, const core::Vector3& p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
  }
  // A unit with a 1 x 2 x 1 box from the floor, centred at (0, 1, 0).
  Unit& body(int32_t kind, int32_t type = -1) {
    Unit& u = make(1, kind);
    if (type != -1) u.spawn.unitTypeId = type;
    u.bounds.mainLocalBox = {{-0.5f, 0.0f, -0.5f}, {0.5f, 2.0f, 0.5f}};
    u.motion.boxCentre = {0.0f, 1.0f, 0.0f};
    u.motion.halfHeight = 1.0f;
    return u;
  }
  platform::d3dx::Matrix build(Unit& u, const core::Vector3& angles, const core::Vector3& at) {
    platform::d3dx::Matrix m;
    units::buildUnitWorldMatrix(u, m, angles, at, {1.0f, 1.0f, 1.0f});
    return m;
  }
};

TEST_F(UnitWorldMatrix, ThePivotGoesToThePositionAndTheYawTurnsAboutIt) {
  Unit& u = body(kItemKind);
  u.flags.collides = 0;  // no floor snap
  const auto m = build(u, {0.0f, kPi / 2, 0.0f}, {3.0f, 4.0f, 5.0f});
  const core::Vector3 centre = apply(m, {0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(centre.x, 3.0f, 1e-5f);
  EXPECT_NEAR(centre.y, 4.0f, 1e-5f);
  EXPECT_NEAR(centre.z, 5.0f, 1e-5f);
  // Rotation about y by +90 degrees carries +z onto +x (left-handed).
  const core::Vector3 front = apply(m, {0.0f, 1.0f, 1.0f});
  EXPECT_NEAR(front.x, 4.0f, 1e-5f);
  EXPECT_NEAR(front.z, 5.0f, 1e-5f);
}

TEST_F(UnitWorldMatrix, TheFloorSnapPutsTheFeetOnTheFloor) {
  struct Case {
    const char* name;
    int32_t mode;
    float y;
    bool inRoom;
    int32_t aiState;
    float feet;  // where the box's bottom lands
  } cases[] = {
      {"walking, above the floor", 0, 3.0f, true, 0, 0.5f},
      {"flying is only raised", 3, 3.0f, true, 0, 2.0f},
      {"flying below the floor is raised", 3, 0.0f, true, 0, 0.5f},
      {"outside every room", 0, 3.0f, false, 0, 2.0f},
      {"lifted", 0, 3.0f, true, 23, 2.0f},
      {"held", 0, 3.0f, true, 24, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& u = body(39);
    u.motion.floorHeight = 0.5f;
    u.motion.contactType = c.mode;
    u.spawn.roomIndex = c.inRoom ? 0 : -1;
    u.ai.aiState = c.aiState;
    const auto m = build(u, {}, {0.0f, c.y, 0.0f});
    EXPECT_NEAR(apply(m, {0.0f, 0.0f, 0.0f}).y, c.feet, 1e-5f);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitWorldMatrix, ADyingBodyTurnsOverAsItsAnimationPlays) {
  struct Case {
    int32_t kind;
    int32_t type;
    float turn;  // of pi, at half the animation
  } cases[] = {{39, 300, 0.5f}, {38, 300, 1.5f}, {39, 213, 0.75f}, {39, 209, 0.0f}, {13, 300, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 1000 + c.type);
    Unit& u = body(c.kind, c.type);
    u.flags.collides = 0;
    u.animation.action = 5;
    u.animation.duration = 2.0f;
    u.animation.time = 1.0f;
    const auto m = build(u, {}, {0.0f, 1.0f, 0.0f});
    // The top of the body, 1 above the pivot, turned about x by -turn.
    const core::Vector3 top = apply(m, {0.0f, 2.0f, 0.0f});
    const float a = -c.turn * kPi;
    // Ankle biters always snap: their translation is the floor's 0.
    const float base = c.kind == 38 ? 0.0f : 1.0f;
    EXPECT_NEAR(top.y, base + std::cos(a), 1e-5f);
    EXPECT_NEAR(top.z, std::sin(a), 1e-5f);
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitWorldMatrix, TheFirstPersonBodyFollowsTheHeadAboutTheEye) {
  Unit& u = body(kPlayerKind);
  u.flags.collides = 0;
  services_.player = 1;
  u.spawn.facing = {0.0f, kPi / 2, 0.0f};
  u.motion.cameraDistance = 0.0f;
  const auto m = build(u, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  // The body turned to the head's yaw although its own heading is 0.
  const core::Vector3 front = apply(m, {0.0f, 1.0f, 1.0f});
  EXPECT_NEAR(front.x, 1.0f, 1e-5f);
  // With the camera pulled back, or paused, the heading rules.
  for (bool paused : {false, true}) {
    u.motion.cameraDistance = paused ? 0.0f : 5.0f;
    services_.paused = paused;
    const auto n = build(u, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(apply(n, {0.0f, 1.0f, 1.0f}).z, 1.0f, 1e-5f) << paused;
  }
}

TEST_F(UnitWorldMatrix, EaglesAndDragonsArePitchedByAnEighthTurn) {
  for (int32_t type : {274, 441, 442, 443, 300}) {
    SCOPED_TRACE(type);
    Unit& u = body(37, type);
    u.flags.collides = 0;
    const auto m = build(u, {}, {0.0f, 1.0f, 0.0f});
    const core::Vector3 nose = apply(m, {0.0f, 1.0f, 1.0f});
    const bool tilted = type != 300;
    EXPECT_NEAR(nose.y, tilted ? 1.0f + std::sin(kPi / 4) : 1.0f, 1e-5f);
    units::gUnitTable().clearUnitTable();
  }
}

}  // namespace

namespace {

class FallenBody : public UnitWorldMatrix {};

// A fallen body tips about its longer side by its tip angle and lies with
// its centre half its height above the floor.
TEST_F(FallenBody, TipsAboutItsLongerSideAndLiesOnTheFloor) {
  struct Case {
    core::Vector3 boxMax;
    core::Vector3 up;  // where the body's up axis points
  } cases[] = {{{0.5f, 2.0f, 1.5f}, {-1.0f, 0.0f, 0.0f}}, {{1.5f, 2.0f, 0.5f}, {0.0f, 0.0f, -1.0f}}};
  for (const Case& c : cases) {
    Unit& u = body(39);
    u.bounds.mainLocalBox.max = c.boxMax;
    u.bounds.mainLocalBox.min = {-c.boxMax.x, 0.0f, -c.boxMax.z};
    u.item.fallenOver = 1;
    u.item.tipAngle = kPi / 2;
    u.spawn.roomIndex = 0;
    u.motion.floorHeight = 0.5f;
    const auto m = build(u, {}, {0.0f, 3.0f, 0.0f});
    EXPECT_NEAR(m.m[1][0], c.up.x, 1e-5f);
    EXPECT_NEAR(m.m[1][1], c.up.y, 1e-5f);
    EXPECT_NEAR(m.m[1][2], c.up.z, 1e-5f);
    EXPECT_FLOAT_EQ(m.m[3][1], 0.5f + 1.0f) << "floor plus half its height";
    units::gUnitTable().clearUnitTable();
  }
}

}  // namespace

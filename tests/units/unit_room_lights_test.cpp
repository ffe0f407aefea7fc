// Where the unit table puts a unit's light in a room's light set: the
// player's always, from behind its shoulder and above its head; other
// casters by their light position; non-casters and ambient casters none.
#include <gtest/gtest.h>

#include <cmath>

#include "render/light_set.h"
#include "tests/units/physics_world.h"
#include "world/seams/world_units.h"

namespace {

class UnitRoomLights : public units_testing::PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    units::installTableWorldUnits();
  }
  void TearDown() override {
    world::setWorldUnits(nullptr);
    lights_.freeLightLists();
    PhysicsWorld::TearDown();
  }
  // The lights the unit adds, moved by the matrix.
  const render::GrowableArray<render::LightRecord>& lightsOf(units::Unit& unit, const core::Matrix& m) {
    lights_.clearLights();
    world::worldUnits().drawUnitModelInRoom(unit, lights_, false, m);
    return lights_.vertexLights;
  }
  core::Matrix identity() const {
    core::Matrix m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
  }
  render::LightSet lights_;
};

TEST_F(UnitRoomLights, ThePlayersLightStandsBehindItsShoulderAboveItsHead) {
  units::Unit& player = walker(1, kPlayerKind, -1, {2.0f, 0.9f, 3.0f});
  services_.player = 1;
  player.lighting.lightPosition = 3;
  player.lighting.lightBlocks[0] = {20.0f, 20.0f, 20.0f, 1.0f};
  struct Case {
    float yaw, x, z;
  } cases[] = {{0.0f, 1.0f, 4.0f}, {1.5707963f, 3.0f, 4.0f}, {3.1415927f, 3.0f, 2.0f}};
  for (const Case& c : cases) {
    player.spawn.rotation = {0.0f, c.yaw, 0.0f};
    const auto& lights = lightsOf(player, identity());
    ASSERT_EQ(lights.count, 1u) << "a player casts light whatever its type says";
    EXPECT_NEAR(lights[0].position[0], c.x, 1e-5f) << c.yaw;
    EXPECT_NEAR(lights[0].position[1], 0.9f + 1.0f + 1.8f, 1e-5f) << c.yaw;
    EXPECT_NEAR(lights[0].position[2], c.z, 1e-5f) << c.yaw;
    EXPECT_EQ(lights[0].colour[0], 20.0f);
    EXPECT_EQ(lights[0].colour[3], 1.0f);
  }
}

TEST_F(UnitRoomLights, OtherUnitsLightByTheirLightPositionAndCasterFlags) {
  units::Unit& torch = walker(2, kMonsterKind, -1, {1.0f, 0.9f, 1.0f});
  // The light stands where the world matrix puts the unit.
  platform::d3dx::matrixTranslation(&torch.worldMatrix, 1.0f, 0.9f, 1.0f);
  torch.lighting.lightBlocks[0] = {1.0f, 0.6f, 0.25f, 1.5f};
  EXPECT_EQ(lightsOf(torch, identity()).count, 0u) << "not a caster";

  torch.lighting.lightcaster = 1;
  const float heights[] = {0.9f, 1.8f, 0.0f, 2.7f};  // centre, top, bottom, above
  for (int32_t position = 0; position < 4; ++position) {
    torch.lighting.lightPosition = position;
    const auto& lights = lightsOf(torch, identity());
    ASSERT_EQ(lights.count, 1u);
    EXPECT_NEAR(lights[0].position[1], heights[position], 1e-5f) << position;
    EXPECT_EQ(lights[0].position[0], 1.0f) << "only the local player's light is set off";
  }

  // Seen from a neighbour, the light moves with the room's matrix.
  core::Matrix shift = identity();
  shift.m[3][2] = -10.0f;
  torch.lighting.lightPosition = 0;
  EXPECT_NEAR(lightsOf(torch, shift)[0].position[2], -9.0f, 1e-5f);

  torch.lighting.ambient = 1;
  EXPECT_EQ(lightsOf(torch, identity()).count, 0u) << "an ambient caster adds nothing";
}

}  // namespace

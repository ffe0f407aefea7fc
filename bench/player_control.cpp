// The player's control per tick: the pursuit of a click on a point in the
// next room, routed through the one portal between, then the goal
// steering, the animation and the camera distance (budget 2 us); and the
// per-frame third-person camera with its listener (budget 1 us).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "units/player_animation.h"
#include "units/player_camera.h"
#include "units/player_steering.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

constexpr int32_t kPlayerKind = 35;

struct ControlServices : units::UnitServices {
  float tickStep() const override { return 0.05f; }
  float frameDelta() const override { return 0.05f; }
  int32_t localPlayerId() const override { return 1; }
  bool isPlayerSlot(int32_t id) const override { return id == 1; }
};

// Two 10 x 4 x 10 rooms, a door in the first's far wall into the second.
struct ControlWorld {
  ControlServices services;
  world::DungeonInstance* instance = nullptr;
  units::Unit* player = nullptr;
  ControlWorld() {
    units::setUnitServices(&services);
    auto owned = std::make_unique<world::DungeonInstance>();
    instance = owned.get();
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    world::Room* rooms[2];
    for (int32_t id = 0; id < 2; ++id) {
      rooms[id] = new world::Room(-1, id);
      rooms[id]->plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 10.0f}};
      instance->storeRoom(rooms[id]);
    }
    auto portal = std::make_unique<world::Portal>(0);
    world::PortalSide& near = portal->sides[0];
    near.roomId = 0;
    near.openingBox.box = {{4.0f, 0.0f, 9.5f}, {6.0f, 3.0f, 10.5f}};
    near.wallNormal = {0.0f, 0.0f, -1.0f};
    platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&near.toFarRoom.m[0][0]), 0.0f, 0.0f, -10.0f);
    world::PortalSide& far = portal->sides[1];
    far.roomId = 1;
    far.openingBox.box = {{4.0f, 0.0f, -0.5f}, {6.0f, 3.0f, 0.5f}};
    far.wallNormal = {0.0f, 0.0f, 1.0f};
    platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&far.toFarRoom.m[0][0]), 0.0f, 0.0f, 10.0f);
    rooms[0]->portalIds.push_back(0);
    rooms[1]->portalIds.push_back(0);
    instance->storePortal(0, portal.release());

    player = new units::Unit(1, kPlayerKind, 300 + kPlayerKind);
    units::gUnitTable().storeUnit(1, player);
    player->spawn.roomIndex = 0;
    player->spawn.position = {3.0f, 0.9f, 2.0f};
    rooms[0]->unitIds.push_back(1);
    units::UnitMotion& m = player->motion;
    m.mass = 125.0f;
    m.radius = 0.4f;
    m.height = 1.8f;
    m.halfHeight = 0.9f;
    m.driveForces[0] = 400.0f;
    m.cameraDistance = 10.0f;
    m.cameraYaw = 0.785f;
    player->skills.selectedSkill = 311;
  }
  ~ControlWorld() {
    units::gUnitTable().clearUnitTable();
    world::clearDungeonRegistry();
    units::setUnitServices(nullptr);
  }
};

void BM_OnePlayerTickThroughAPortal(benchmark::State& state) {
  ControlWorld w;
  units::Unit& u = *w.player;
  for (auto _ : state) {
    // A walk to a floor point of the next room: the pursuit stays pending.
    u.flags.actionPending = 1;
    u.spawn.targetUnitId = units::kNoUnit;
    u.spawn.targetPoint = {5.0f, 0.9f, 6.0f};
    u.spawn.targetRoomId = 1;
    units::updateCameraDistance(u);
    units::pursueActionTarget(u);
    units::steerToGoal(u);
    units::updatePlayerAnimation(u);
    benchmark::DoNotOptimize(u.motion.command);
  }
}
BENCHMARK(BM_OnePlayerTickThroughAPortal);

void BM_ThirdPersonCamera(benchmark::State& state) {
  ControlWorld w;
  // The view goes to a renderer without a device, as in a headless run.
  render::D3D9Renderer renderer;
  render::gRenderer = &renderer;
  for (auto _ : state) {
    units::updatePlayerCamera(w.player);
    benchmark::DoNotOptimize(renderer.viewMatrix);
  }
  render::gRenderer = nullptr;
}
BENCHMARK(BM_ThirdPersonCamera);

}  // namespace

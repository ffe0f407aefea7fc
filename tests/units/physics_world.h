/*
 * Sets up the global state that unit code reads and takes it down again after a test. Rooms come
 * first, then doors and units: a door takes its depth from its first room, and a unit is listed in
 * a room only if the instance already holds it. The builders return references to objects the
 * table and the instance keep, so a test adjusts fields in place. The code under test then reads
 * its tick and its player from the services, whose fields can change between calls.
 */
#pragma once
// Box rooms with flat floors in a current dungeon instance, joined by
// portals whose transforms are translations; units stored straight into the
// table; services that give the tick step and keep placement requests.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace units_testing {

struct PhysicsServices : units::UnitServices {
  float step = 0.05f;
  bool paused = false;
  float time = 0.0f;
  int32_t player = -1;
  std::vector<std::array<int32_t, 3>> placements;
  float tickStep() const override { return step; }
  bool gamePaused() const override { return paused; }
  float gameTime() const override { return time; }
  int32_t localPlayerId() const override { return player; }
  // Without the check for -1, an id of -1 would count as the player as long as no player is set.
  bool isPlayerSlot(int32_t id) const override { return id != -1 && id == player; }
  void requestPlayerPlacement(int32_t from, int32_t to, int32_t portal) override {
    placements.push_back({from, to, portal});
  }
};

// A derived fixture calls this SetUp first and installs its own services afterwards, and calls
// this TearDown last.
class PhysicsWorld : public testing::Test {
 protected:
  static constexpr int32_t kItemKind = 13;
  static constexpr int32_t kPlayerKind = 35;
  static constexpr int32_t kMonsterKind = 39;
  static constexpr int32_t kProjectileKind = 46;

  void SetUp() override {
    system_.install();
    units::setUnitServices(&services_);
    core::gCallTrace = &trace_;
    auto owned = std::make_unique<world::DungeonInstance>();
    // The plain pointer is taken before release() gives up ownership; it serves until TearDown
    // clears the registry.
    instance_ = owned.get();
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
  }
  void TearDown() override {
    // The trace and the services are members of the fixture, so the globals must let go of them
    // before it is destroyed.
    core::gCallTrace = nullptr;
    units::gUnitTable().clearUnitTable();
    units::setUnitServices(nullptr);
    world::clearDungeonRegistry();
    auto& config = core::gConfig();
    // The settings outlive a test, so a value left here would reach the next one.
    for (auto key :
         {cfg::kNoClipping, cfg::kNoAI, cfg::kAutoRun, cfg::kAttractMode, cfg::kPlayerRun, cfg::k3rdPersonCamera}) {
      config.setConfigInt(key, 0);
    }
  }

  // A room of w x h x d from its origin, its walls 0.2 thick.
  world::Room& addRoom(int32_t id, float w = 10.0f, float h = 4.0f, float d = 10.0f) {
    auto* room = new world::Room(-1, id);
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {w, h, d}};
    // Only x and z grow by the wall; floor and ceiling stay. A 10 x 4 x 10 room gets (-0.2, 0,
    // -0.2) to (10.2, 4, 10.2).
    room->plan.outerBox = {{-0.2f, 0.0f, -0.2f}, {w + 0.2f, h, d + 0.2f}};
    instance_->storeRoom(room);
    return *room;
  }
  // A door in room a's far wall (z = its depth) into room b's near wall (z = 0).
  world::Portal& addDoor(int32_t id, world::Room& a, world::Room& b) {
    auto portal = std::make_unique<world::Portal>(id);
    const float depth = a.plan.box.max.z;
    world::PortalSide& near = portal->sides[0];
    near.roomId = a.id();
    near.openingBox.box = {{4.0f, 0.0f, depth - 0.5f}, {6.0f, 3.0f, depth + 0.5f}};
    near.wallNormal = {0.0f, 0.0f, -1.0f};
    // With a depth of 10, z = 10 in room a becomes z = 0 in room b. The other side's translation
    // is the exact inverse.
    platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&near.toFarRoom.m[0][0]), 0.0f, 0.0f, -depth);
    world::PortalSide& far = portal->sides[1];
    far.roomId = b.id();
    far.openingBox.box = {{4.0f, 0.0f, -0.5f}, {6.0f, 3.0f, 0.5f}};
    far.wallNormal = {0.0f, 0.0f, 1.0f};
    platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&far.toFarRoom.m[0][0]), 0.0f, 0.0f, depth);
    a.portalIds.push_back(id);
    b.portalIds.push_back(id);
    // The reference is taken before release(), after which the unique_ptr is empty.
    world::Portal& stored = *portal;
    instance_->storePortal(id, portal.release());
    return stored;
  }

  // A unit in the table, in the room at the point.
  units::Unit& make(int32_t id, int32_t kind, int32_t roomId = -1, core::Vector3 at = {}) {
    auto* unit = new units::Unit(id, kind, 300 + kind);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    unit->spawn.roomIndex = roomId;
    unit->spawn.position = at;
    // With -1 or an unknown room the unit still keeps its roomIndex but is in no room's list, and
    // a room added later does not pick it up.
    if (world::Room* room = instance_->roomAt(roomId)) room->unitIds.push_back(id);
    return *unit;
  }
  // A walker of mass 100: leg drive 320 and damping 20, so it walks at 4;
  // 1.8 tall, radius 0.4.
  units::Unit& walker(int32_t id, int32_t kind = kMonsterKind, int32_t roomId = -1, core::Vector3 at = {0, 0.9f, 0}) {
    units::Unit& u = make(id, kind, roomId, at);
    units::UnitMotion& m = u.motion;
    m.mass = 100.0f;
    m.radius = 0.4f;
    m.height = 1.8f;
    // Equal to the default y of 0.9, so the position is the body's middle and the feet are at y =
    // 0.
    m.halfHeight = 0.9f;
    m.quarterHeight = 0.45f;
    m.driveForces[0] = 320.0f;
    m.driveForces[2] = 100.0f;
    m.speedDamping = 20.0f;
    u.flags.selfPropelled = 1;
    u.flags.rigidBody = 0;
    u.current.dirty = 0;
    return u;
  }
  // An item of mass 2 and radius 0.25.
  units::Unit& item(int32_t id, int32_t roomId = -1, core::Vector3 at = {}) {
    units::Unit& u = make(id, kItemKind, roomId, at);
    u.motion.mass = 2.0f;
    u.motion.radius = 0.25f;
    u.motion.height = 0.5f;
    u.motion.halfHeight = 0.25f;
    u.motion.quarterHeight = 0.125f;
    u.current.dirty = 0;
    return u;
  }
  // Matches a whole entry, not a part of one.
  bool traced(const std::string& call) const {
    for (const std::string& t : trace_) {
      if (t == call) return true;
    }
    return false;
  }
  std::string logText() const { return platform::utf16ToUtf8(system_.debugOutput); }

  platform::HeadlessSystem system_;
  PhysicsServices services_;
  std::vector<std::string> trace_;
  world::DungeonInstance* instance_ = nullptr;
};

}  // namespace units_testing

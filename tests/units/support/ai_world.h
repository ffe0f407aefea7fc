#pragma once
// Box rooms with monsters and player units for the AI: services with the
// eight player slots, the cursor and the message list on top of the
// physics world's.
#include <string>
#include <vector>

#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/units/physics_world.h"
#include "units/unit.h"

namespace units_testing {

struct AiServices : PhysicsServices {
  int32_t slots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  float delta = 0.05f;
  core::Vector3 cursor{};
  int32_t cursorRoomId = -1;
  std::vector<std::string> messages;
  bool shutting = false;
  bool shuttingDown() const override { return shutting; }
  int32_t playerSlot(int32_t slot) const override { return slot >= 0 && slot < 8 ? slots[slot] : -1; }
  bool isPlayerSlot(int32_t id) const override {
    for (int32_t s : slots) {
      if (s != -1 && s == id) return true;
    }
    return false;
  }
  float frameDelta() const override { return delta; }
  core::Vector3 cursorPoint() const override { return cursor; }
  int32_t cursorRoom() const override { return cursorRoomId; }
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text ? text : u"")); }
};

class AiWorld : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    units::setUnitServices(&ai_);
    room0_ = &addRoom(0, 40.0f, 6.0f, 40.0f);
    // Monster types of 10 health and 2 more a level.
    for (int32_t type : {150, 155, 214, 300 + kMonsterKind}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kMonsterKind);
      record->hitpoints[0] = 10.0f;
      record->hitpoints[1] = 2.0f;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
  }
  void TearDown() override {
    PhysicsWorld::TearDown();
    database::gDatabase().freeDatabase();
  }

  // A monster of 10 health that sees 20 m and engages within 5.
  units::Unit& monster(int32_t id, core::Vector3 at, int32_t roomId = 0) {
    units::Unit& u = walker(id, kMonsterKind, roomId, at);
    u.unitClass = units::kClassActor;
    u.item.faction = 2;
    u.current.health = u.current.healthMax = 10.0f;
    u.ai.visualPerceptionRadius = 20.0f;
    u.ai.aggroRadius = 5.0f;
    u.ai.arousalLevel = u.ai.alertnessLevel = 0.05f;
    u.ai.taskdelay = 4.0f;
    u.ai.aiState = 1;
    return u;
  }
  // A player unit in the slot (slot 0 is the local player).
  units::Unit& player(int32_t id, core::Vector3 at, int32_t slot = 0, int32_t roomId = 0) {
    units::Unit& u = walker(id, kPlayerKind, roomId, at);
    u.unitClass = units::kClassActor;
    u.current.health = u.current.healthMax = 50.0f;
    ai_.slots[slot] = id;
    if (slot == 0) ai_.player = id;
    return u;
  }

  AiServices ai_;
  world::Room* room0_ = nullptr;
};

}  // namespace units_testing

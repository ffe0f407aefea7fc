#pragma once
// A unit table with a database of one unit type for each base kind, the
// local client and server answering at each pump, and services that keep
// what the table asks of the game client and the interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/call_trace.h"
#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace units_testing {

// The unit type of each base kind in the test database: 300 + kind.
inline int32_t typeOfKind(int32_t kind) { return 300 + kind; }
inline constexpr int32_t kChestType = 300 + 47;
inline constexpr int32_t kCabinetType = 300 + 50;

struct RecordingServices : units::UnitServices {
  std::vector<std::string> calls;
  int32_t playerSlot = -1;
  bool shutting = false;
  bool shuttingDown() const override { return shutting; }
  bool isPlayerSlot(int32_t id) const override { return id != -1 && id == playerSlot; }
  void addPlayerUnitSlot(int32_t id) override { calls.push_back("addPlayerUnitSlot " + std::to_string(id)); }
  void setUpPlayerUnit(int32_t id) override { calls.push_back("setUpPlayerUnit " + std::to_string(id)); }
  void forgetUnitReferences(int32_t id) override { calls.push_back("forget " + std::to_string(id)); }
  void setPetUnit(int32_t id) override { calls.push_back("setPetUnit " + std::to_string(id)); }
  void noteHudUnit(int32_t id) override { calls.push_back("noteHudUnit " + std::to_string(id)); }
  void addMessage(const char16_t* text) override { calls.push_back("addMessage " + platform::utf16ToUtf8(text)); }
};

// Counts its destructions: an effect a unit owns.
struct CountedEffect : units::EffectInstance {
  explicit CountedEffect(int* count) : count_(count) {}
  ~CountedEffect() override { ++*count_; }
  int* count_;
};

class UnitWorld : public testing::Test {
 protected:
  void SetUp() override {
    system_.install();
    auto& db = database::gDatabase();
    for (int32_t kind = 0; kind < 58; ++kind) addType(typeOfKind(kind), kind);
    for (int32_t type : {440, 441, 442, 443}) addType(type, 37);
    for (int32_t type : {413, 414, 415}) addType(type, 32);
    db.unitTypeById(kChestType)->hasInventory = true;
    flow::gLocalServer = &server_;
    flow::gLocalClient = &client_;
    units::setUnitClientSlots(&client_);
    units::setUnitServices(&services_);
    core::gCallTrace = &trace_;
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    units::gUnitTable().clearUnitTable();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    units::setUnitServices(nullptr);
    database::gDatabase().freeDatabase();
    world::clearDungeonRegistry();
  }

  static void addType(int32_t id, int32_t kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = static_cast<database::UnitKind>(kind);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }

  static units::UnitTable& table() { return units::gUnitTable(); }

  // Asks for a unit of the type; it exists after the next pump.
  // Requests waiting in the server's queue: creation groups and releases.
  size_t pendingCount() const {
    size_t n = 0;
    const auto& queue = server_.queue();
    for (uint32_t i = 0; i < queue.count; ++i) {
      const uint8_t type = queue.items[i][0];
      n += type == 90 || type == 92 || type == 94 || type == 96 || type == 102;
    }
    return n;
  }
  void request(int32_t type, int32_t reason = 0, int32_t holder = -1, int32_t room = -1) {
    units::UnitSpawnRecord v;
    v.unitTypeId = type;
    v.holderId = holder;
    v.roomIndex = room;
    v.dungeonIndex = room == -1 ? -1 : world::gDungeonRegistry().currentIndex;
    table().requestCreateUnit(v, reason);
  }
  void pump() {
    server_.processServerMessages();
    client_.processClientMessages();
  }
  // A unit of the type, made through the request path; its id.
  int32_t make(int32_t type, int32_t reason = 0, int32_t holder = -1, int32_t room = -1) {
    request(type, reason, holder, room);
    pump();
    return units::lastUnitId();
  }
  // Release, the deletion message's answer, and the frame's flush.
  void destroy(int32_t id) {
    table().releaseUnit(id);
    pump();
    table().flushUnitDeletions(false);
  }
  units::Unit& unit(int32_t id) { return *table().unitAt(id); }

  // A current dungeon instance with rooms 0 and 1.
  world::DungeonInstance& addInstance() {
    auto owned = std::make_unique<world::DungeonInstance>();
    for (int32_t id = 0; id < 2; ++id) {
      owned->storeRoom(new world::Room(-1, id));
    }
    world::DungeonInstance& instance = *owned;
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    return instance;
  }

  std::string debugText() const { return platform::utf16ToUtf8(system_.debugOutput); }

  platform::HeadlessSystem system_;
  flow::LocalServer server_;
  flow::LocalClient client_;
  RecordingServices services_;
  std::vector<std::string> trace_;
};

}  // namespace units_testing

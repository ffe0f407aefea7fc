#pragma once
// A local client and server installed as the game's pair, a message clock
// whose sender, game time and frame a test sets, and helpers that read the
// records waiting in the server's queue or the client's received list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "database/dbase.h"
#include "flow/game_message.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/message_clock.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace flow_testing {

// The bytes of a record as hex, two digits a byte.
inline std::string hexOf(const uint8_t* bytes, uint32_t from, uint32_t to) {
  std::string out;
  char digits[3];
  for (uint32_t i = from; i < to; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
    out += digits;
  }
  return out;
}

class MessageWorld : public testing::Test {
 protected:
  void SetUp() override {
    system_.install();
    flow::gLocalServer = &server_;
    flow::gLocalClient = &client_;
    units::setUnitClientSlots(&client_);
    flow::setMessageClock({&player_, &time_, &frame_});
    core::gCallTrace = &trace_;
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    flow::setMessageClock({});
    units::gUnitTable().clearUnitTable();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    database::gDatabase().freeDatabase();
    world::clearDungeonRegistry();
  }

  // The server's queue as views, in order.
  std::vector<flow::GameMessage> queued() const { return viewsOf(server_.queue()); }
  std::vector<flow::GameMessage> received() const { return viewsOf(client_.received()); }
  static std::vector<flow::GameMessage> viewsOf(const core::PtrArray<uint8_t>& list) {
    std::vector<flow::GameMessage> out;
    for (uint32_t i = 0; i < list.count; ++i) out.emplace_back(list.items[i]);
    return out;
  }
  // The frame's message pump.
  void pump() {
    server_.processServerMessages();
    client_.processClientMessages();
  }

  static database::UnitTypeRecord& addType(int32_t id, int32_t kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = static_cast<database::UnitKind>(kind);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
    return *record;
  }

  std::string logText() const { return platform::utf16ToUtf8(system_.debugOutput); }

  platform::HeadlessSystem system_;
  flow::LocalServer server_;
  flow::LocalClient client_;
  int32_t player_ = 3;
  float time_ = 1.5f;
  uint32_t frame_ = 7;
  std::vector<std::string> trace_;
};

}  // namespace flow_testing

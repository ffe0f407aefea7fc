#pragma once
// The stats world with a player that carries an inventory, items lying free
// in its room, and services that keep the quick choice, the cursor item,
// the identify flag, the announcements and a trade cabinet's stock.
#include <map>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "tests/units/stats_world.h"
#include "units/unit_kinds.h"

namespace units_testing {

struct InventoryServices : StatsServices {
  int32_t quick = -1;
  int32_t held = -1;
  bool identify = false;
  std::vector<std::string> announcements;
  int forgotten = 0;
  std::map<int32_t, uint32_t> prices;  // what the cabinet pays for an item
  std::vector<int32_t> stock;
  // Releases queue the unit at once, so that they can be seen without a client.
  bool shuttingDown() const override { return true; }
  int32_t quickItemChoice() const override { return quick; }
  void setQuickItemChoice(int32_t slot) override { quick = slot; }
  int32_t heldItem() const override { return held; }
  void setHeldItem(int32_t id) override { held = id; }
  bool identifyMode() const override { return identify; }
  void setIdentifyMode(bool on) override { identify = on; }
  void addHudAnnouncement(const char16_t* text) override { announcements.push_back(platform::utf16ToUtf8(text)); }
  void forgetMonsterLevels() override { ++forgotten; }
  uint32_t sellToShop(int32_t id) override {
    const auto found = prices.find(id);
    if (found == prices.end() || !found->second) return 0;
    stock.push_back(id);
    return found->second;
  }
  bool takeFromShop(int32_t id) override {
    for (auto at = stock.begin(); at != stock.end(); ++at) {
      if (*at != id) continue;
      stock.erase(at);
      return true;
    }
    return false;
  }
};

class InventoryWorld : public StatsWorld {
 protected:
  static constexpr int32_t kPlayerId = 1;

  void SetUp() override {
    StatsWorld::SetUp();
    units::setUnitServices(&services_);
    services_.player = kPlayerId;
    core::gCallTrace = &trace_;
    player_ = &holder(kPlayerId);
  }
  // A warrior with an inventory standing at (4, 0, 2) in room 0.
  units::PlayerUnit& holder(int32_t id) {
    auto* player = new units::PlayerUnit(id, kPlayerKind, kWarrior);
    player->spawn.unitTypeId = kWarrior;
    player->spawn.roomIndex = 0;
    player->spawn.dungeonIndex = 0;
    player->spawn.position = {4.0f, 0.0f, 2.0f};
    player->flags.hasInventory = 1;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), player);
    return *player;
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    StatsWorld::TearDown();
  }

  // An item of the kind lying free in room 0.
  units::Unit& loose(int32_t id, int32_t kind, bool identified = true, int32_t typeId = -1) {
    units::Unit& item = make(id, kind, typeId);
    item.spawn.identified = identified ? 1 : 0;
    item.flags.selectable = 1;
    return item;
  }
  // A type of the kind under its own id.
  static database::UnitTypeRecord& typeOf(int32_t id, int32_t kind) { return addType(id, kind); }

  int count(const std::string& line) const {
    int n = 0;
    for (const std::string& t : trace_) n += t == line;
    return n;
  }
  std::vector<int32_t> ids(uint32_t container) const {
    const core::IdArray& c = player_->containers[container];
    return {c.items, c.items + c.count};
  }

  InventoryServices services_;
  std::vector<std::string> trace_;
  units::PlayerUnit* player_ = nullptr;
};

}  // namespace units_testing

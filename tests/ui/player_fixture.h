/*
 * Sets up the global state that the interface reads about its player, and records what the
 * interface sends back. The services give the local player's id, and the unit table turns that id
 * into the unit, so both have to agree on kPlayerId. Items are linked to the player by give, and
 * value commands end up in a list that tests can compare. Tests derive from the fixture and create
 * the screens themselves, while TearDown destroys them before the units and services they may look
 * at.
 */
#pragma once
// The interface over a unit table holding a player and its items, with
// services naming the local player and a client that keeps what is sent.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/id_array.h"
#include "tests/ui/ui_fixture.h"
#include "ui/screen_manager.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui_test {

struct PlayerServices : units::UnitServices {
  // Stays at -1, which is no unit's id here, until SetUp names the player.
  int32_t player = -1;
  int32_t localPlayerId() const override { return player; }
};

// Keeps the slot-9 messages; every other slot answers nothing.
struct SentMessages : units::UnitClientSlots {
  // One entry per message in the order of sending, as type, a and b, with the unsigned type turned
  // into a signed number.
  std::vector<std::array<int32_t, 3>> values;
  int32_t sendPairCommand(uint32_t, int32_t, int32_t) override { return 0; }
  int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) override {
    values.push_back({static_cast<int32_t>(type), a, b});
    return 0;
  }
  int32_t sendUnitCommand(uint32_t, int32_t) override { return 0; }
  int32_t sendEffectListMessage(int32_t, const units::EffectRecord&) override { return 0; }
  void applyHitEffects(units::Unit*, const core::IdArray&, units::Unit*) override {}
  int32_t sendUnitCreation(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, const core::Vector3&, uint8_t,
                           const core::Vector3&, const core::Vector3&, uint32_t) override {
    return 0;
  }
  int32_t sendCreateRequest(int32_t, int32_t, int32_t, int32_t, uint8_t, const float*, int32_t, int32_t) override {
    return 0;
  }
  int32_t sendCreateRequestAt(int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, const core::Vector3&, uint8_t,
                              const core::Vector3&, const core::Vector3&, uint32_t, int32_t) override {
    return 0;
  }
  int32_t sendCreateRequestFull(const units::CreationRecord&) override { return 0; }
};

struct PlayerFixture : UiFixture {
  static constexpr int32_t kPlayerId = 1;
  static constexpr int32_t kWarriorType = 136;
  static constexpr int32_t kWizardType = 137;
  ui::ScreenManager& m = ui::gScreenManager();
  PlayerServices services;
  SentMessages sent;
  // The table holds this unit under kPlayerId. A test that clears the table has to drop this
  // pointer too.
  units::Unit* player = nullptr;
  // Starts at 10 to stay clear of the player's id 1, and counts on across calls so that no two
  // items share an id.
  int32_t nextId = 10;

  // The player is a wizard unless a test changes it. A derived fixture that wants its own client
  // sets it after this call.
  void SetUp() override {
    UiFixture::SetUp();
    units::setUnitServices(&services);
    units::setUnitClientSlots(&sent);
    services.player = kPlayerId;
    player = new units::Unit(kPlayerId, units::kPlayerKind, kWizardType);
    units::gUnitTable().storeUnit(kPlayerId, player);
  }
  // Screens first, then units, then the client and services, so nothing is taken away while
  // something built on it remains.
  void TearDown() override {
    m.destroyScreens();
    units::gUnitTable().clearUnitTable();
    units::setUnitClientSlots(nullptr);
    units::setUnitServices(nullptr);
    UiFixture::TearDown();
  }
  // `count` items of the kind and type in the player's container.
  void give(uint32_t container, int32_t baseKind, int32_t unitTypeId, uint32_t count = 1) {
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t id = nextId++;
      auto* item = new units::Unit(id, baseKind, unitTypeId);
      // The link is kept on both sides: the item names its holder, and the container lists the
      // item's id below. Two items given first get ids 10 and 11, in that order.
      item->spawn.holderId = kPlayerId;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), item);
      core::appendToIdArray(player->containers[container], id);
    }
  }
};

}  // namespace ui_test

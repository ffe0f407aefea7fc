// Merchants: prices with affix factors and the floor of 4, the restock
// countdown and its pause, and the trade cabinet's shop, stock and restock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/units/inventory_world.h"
#include "units/loot_generator.h"
#include "units/merchant_cabinet.h"
#include "units/merchant_prices.h"
#include "units/merchant_restock.h"
#include "units/unit_kinds.h"

namespace {

using units::TradeCabinetUnit;
using units_testing::InventoryWorld;

// Covers what an item costs, when a merchant restocks and how the trade cabinet ties the two
// together. A cabinet enters itself in a global restock list when it is built and leaves it when
// destroyed; opening its shop pauses that countdown, and a countdown that runs out replaces the
// stock through the global loot generator. Prices come from the kind, level, identification and
// affixes of an item and are stored with it in the stock. Units, restock records, screens and
// generator are shared state, so tests set what they need and the fixture tidies up afterwards.
constexpr int32_t kCabinetKind = 50;

class Merchant : public InventoryWorld {
 protected:
  void TearDown() override {
    // The fake screens are local to a test and already gone by now, so the pointer to them is
    // dropped first.
    units::setShopScreens(nullptr);
    InventoryWorld::TearDown();
    units::clearMerchantRestockList();
  }
  units::Unit& ware(int32_t id, int32_t kind, int32_t level, bool identified, std::vector<int32_t> affixes = {}) {
    units::Unit& item = loose(id, kind, identified);
    item.spawn.level = level;
    // The ids fill the slots from the front and the rest stay as they were. The copy has no bounds
    // check, so a case must not list more ids than the item has slots.
    std::copy(affixes.begin(), affixes.end(), item.spawn.affixIds);
    return item;
  }
  // The cabinet is stored in the unit table under its own id, and the test never deletes it.
  TradeCabinetUnit& cabinet(int32_t id) {
    auto* c = new TradeCabinetUnit(id, kCabinetKind, 300 + kCabinetKind);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), c);
    return *c;
  }
};

TEST_F(Merchant, PricesByKindLevelIdentificationAndAffixes) {
  addSpell(300).pricemodpercent = 0.1f;
  addSpell(301).pricemodpercent = 1.5f;
  addSpell(302).pricemodpercent = 2.0f;
  // A sword costs 10 and 3 more for each further level, so level 5 gives 22, and factors of 1.5
  // and 2 make that 66. An empty slot of -1 is passed over. A merchant pays 45 percent with the
  // fraction dropped: 22 gives 9.9, so 9. The factor of 0.1 would leave a price of 1, which the
  // floor raises to 4.
  const struct {
    const char* what;
    int32_t kind, level;
    bool identified;
    std::vector<int32_t> affixes;
    uint32_t price, sell;
  } cases[] = {
      {"plain sword", 0, 1, true, {}, 10, 4},
      {"sword level 5", 0, 5, true, {}, 22, 9},
      {"unidentified sword level 5", 0, 5, false, {}, 17, 7},
      {"affix factors in turn", 0, 5, true, {301, -1, 302}, 66, 29},
      {"an affix without a spell record counts 1", 0, 5, true, {399}, 22, 9},
      {"a cheap identified item is raised to 4", 0, 1, true, {300}, 4, 1},
      {"unidentified ignores affixes and the floor", 12, 1, false, {300}, 4, 1},
      {"potions keep their price", 21, 9, true, {}, 10, 4},
      {"treasure", 29, 7, true, {}, 200, 90},
      {"book", 26, 3, true, {}, 106, 47},
      {"level 0 prices as 1", 0, 0, true, {}, 10, 4},
      {"gold has no price", 31, 3, true, {}, 0, 0},
  };
  int32_t id = 10;
  for (const auto& c : cases) {
    ware(id, c.kind, c.level, c.identified, c.affixes);
    EXPECT_EQ(units::merchantPrice(id), c.price) << c.what;
    EXPECT_EQ(units::merchantSellPrice(id), c.sell) << c.what;
    ++id;
  }
  EXPECT_EQ(units::merchantPrice(999), 0u) << "no unit";
}

TEST_F(Merchant, RestockCountsDownUnlessPausedAndRestartsAt420) {
  // A list of its own, apart from the global one, so no cabinet can add records to it.
  units::MerchantRestockList list;
  std::vector<int32_t> restocked;
  auto tick = [&](float dt) { list.update(dt, [&](int32_t id) { restocked.push_back(id); }); };
  list.addMerchant(5);
  list.addMerchant(6);
  tick(0.1f);
  EXPECT_EQ(restocked, (std::vector<int32_t>{5, 6})) << "a new cabinet restocks on the first update";
  EXPECT_FLOAT_EQ(list.find(5)->secondsLeft, 420.0f);

  list.pauseRestock(5);
  tick(100.0f);
  EXPECT_FLOAT_EQ(list.find(5)->secondsLeft, 420.0f) << "the open shop stands still";
  EXPECT_FLOAT_EQ(list.find(6)->secondsLeft, 320.0f);
  list.resumeRestock(5);
  // Leaves merchant 6 with 1 second and merchant 5 with 101, so neither is due yet.
  tick(319.0f);
  EXPECT_EQ(restocked.size(), 2u);
  // Merchant 6 passes 0 and starts again at 420, while merchant 5 goes down to 99.
  tick(2.0f);
  EXPECT_EQ(restocked, (std::vector<int32_t>{5, 6, 6}));
  EXPECT_FALSE(list.isRestockDue(6)) << "never due right after an update";
  // Merchant 5 now passes 0. Had the pause not held, or had resuming reset it to 420, the restock
  // would have come at another time.
  tick(101.0f);
  EXPECT_EQ(restocked.back(), 5) << "it went on with the seconds it had left";

  list.removeMerchant(5);
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.find(6)->merchantId, 6);
  list.pauseRestock(77);  // no record: nothing
  EXPECT_FALSE(list.isRestockDue(77));
  list.clear();
  EXPECT_EQ(list.count(), 0u);
}

TEST_F(Merchant, CabinetKeepsItsRestockRecordForItsLifetime) {
  {
    TradeCabinetUnit c(40, kCabinetKind, 300 + kCabinetKind);
    ASSERT_NE(units::gMerchantRestockList().find(40), nullptr);
  }
  EXPECT_EQ(units::gMerchantRestockList().find(40), nullptr);
}

TEST_F(Merchant, StockRecordsPricesAndBuysOnlyPricedItems) {
  TradeCabinetUnit& shop = cabinet(40);
  ware(10, 0, 5, true);
  ware(11, 21, 1, true);
  ware(12, 31, 1, true);  // gold
  // The price is worked out and stored when the item enters the stock: 22 for the level 5 sword.
  units::addStockItem(&shop, 10);
  units::addStockItem(&shop, 11);
  EXPECT_EQ(units::stockItemPrice(shop, 10), 22u);
  EXPECT_EQ(units::stockItemPrice(shop, 12), 0u) << "not in the stock";

  EXPECT_EQ(units::sellItemToCabinet(shop, 12), 0) << "gold is refused";
  EXPECT_EQ(shop.stock.count, 2u);
  ware(13, 0, 1, true);
  // The return value is what the merchant pays, 4, while the same sword then stands in the stock
  // at its full price of 10. A return of 0 means that it was refused.
  EXPECT_EQ(units::sellItemToCabinet(shop, 13), 4);
  EXPECT_EQ(units::stockItemPrice(shop, 13), 10u);

  units::removeStockItem(shop, 10);
  ASSERT_EQ(shop.stock.count, 2u);
  EXPECT_EQ(shop.stock.items[0].itemId, 11) << "the gap closes";
  EXPECT_EQ(shop.stock.items[1].itemId, 13);
}

// Keeps the open screens in the order they were pushed, so a test can check both which are shown
// and in what order. Closing a screen that is not open does nothing.
struct FakeScreens : units::ShopScreens {
  std::vector<int32_t> open;
  int32_t merchant = -1;
  bool isScreenOpen(int32_t s) const override { return std::find(open.begin(), open.end(), s) != open.end(); }
  void pushScreen(int32_t s) override { open.push_back(s); }
  void popScreen(int32_t s) override { open.erase(std::remove(open.begin(), open.end(), s), open.end()); }
  void setShopMerchant(int32_t id) override { merchant = id; }
};

TEST_F(Merchant, OpeningShowsTheShopPausesTheRestockAndASecondOpenCloses) {
  FakeScreens screens;
  units::setShopScreens(&screens);
  TradeCabinetUnit& shop = cabinet(40);
  units::openTradeCabinet(shop);
  // The inventory, 16, opens first and the shop, 23, on top of it.
  EXPECT_EQ(screens.open, (std::vector<int32_t>{16, 23}));
  EXPECT_EQ(screens.merchant, 40);
  EXPECT_EQ(shop.open, 1u);
  EXPECT_EQ(units::gMerchantRestockList().find(40)->paused, 1);

  units::openTradeCabinet(shop);
  EXPECT_TRUE(screens.open.empty()) << "the shop and the inventory close";
  EXPECT_EQ(shop.open, 0u);
  EXPECT_EQ(units::gMerchantRestockList().find(40)->paused, 0);

  // Only the inventory is open, as if the player had opened it before walking up to the shop.
  screens.open = {16};
  units::openTradeCabinet(shop);
  EXPECT_EQ(screens.open, (std::vector<int32_t>{16, 23})) << "an open inventory is not opened twice";
}

TEST_F(Merchant, RestockReplacesTheStockGroupByGroupAroundThePlayersLevel) {
  std::vector<units::LootCreation> made;
  units::gLootGenerator().create = [&made](const units::LootCreation& c) {
    made.push_back(c);
    return 0;
  };
  core::gRandomChannels().initRandomChannel(core::kRandomItems, 77, 0, 0);
  TradeCabinetUnit& shop = cabinet(40);
  ware(10, 0, 5, true).spawn.holderId = 40;
  units::addStockItem(&shop, 10);
  player_->spawn.level = 1;

  services_.delta = 0.1f;
  units::updateMerchantRestock();  // a new cabinet restocks at once
  EXPECT_EQ(shop.stock.count, 0u) << "the old stock is released";
  ASSERT_GE(made.size(), 22u);
  ASSERT_LE(made.size(), 47u);
  // Group order: armour, melee, scrolls, books, health, mana, stamina, staves, wands, rings.
  auto group = [](int32_t category) {
    const std::vector<std::vector<int32_t>> groups = {
        {4, 15, 16, 18, 19}, {0, 7, 6, 8, 9, 11, 12}, {25}, {26}, {21}, {22}, {23}, {1}, {10}, {20}};
    for (size_t g = 0; g < groups.size(); ++g)
      if (std::find(groups[g].begin(), groups[g].end(), category) != groups[g].end()) return static_cast<int>(g);
    return -1;
  };
  int last = 0;
  for (const units::LootCreation& c : made) {
    const int g = group(c.spec.category);
    // Groups may be repeated or skipped, but the index must never go back.
    ASSERT_GE(g, last) << "category " << c.spec.category;
    last = g;
    EXPECT_EQ(c.holderId, 40);
    EXPECT_EQ(c.reason, units::kStockCreationReason);
    EXPECT_EQ(c.unidentified, 0);
    EXPECT_LE(c.spec.level, 7u) << "level 2 at most, then the spread of 5";
  }
  EXPECT_GE(last, 8) << "at least the wands come last but rings";
}

TEST_F(Merchant, UnloadingKeepsTheStockUnlessARestockIsDue) {
  TradeCabinetUnit& shop = cabinet(40);
  units::Unit& sword = ware(10, 0, 5, true);
  sword.spawn.holderId = 40;
  units::addStockItem(&shop, 10);
  // A new cabinet is due at once, so this first update uses up that restock and leaves the full
  // countdown.
  units::gMerchantRestockList().update(0.1f, [](int32_t) {});  // restocked; 420 s to go
  sword.animation.visualLoaded = 1;
  shop.unloadUnitResources();
  ASSERT_EQ(shop.stock.count, 1u);
  EXPECT_EQ(sword.animation.visualLoaded, 0) << "the ware unloads with its cabinet";

  // While the countdown stands below 0 the restock is due: the stock goes.
  units::gMerchantRestockList().update(500.0f, [&shop](int32_t) { shop.unloadUnitResources(); });
  EXPECT_EQ(shop.stock.count, 0u);
  // A released ware is queued by its id in the table's pending list, so the test looks for it
  // there.
  const core::IdArray& pending = units::gUnitTable().pending;
  EXPECT_NE(std::find(pending.items, pending.items + pending.count, 10), pending.items + pending.count) << "released";
}

TEST_F(Merchant, RestockWithoutAPlayerUsesLevelOne) {
  std::vector<units::LootCreation> made;
  units::gLootGenerator().create = [&made](const units::LootCreation& c) {
    made.push_back(c);
    return 0;
  };
  // With no player there is no level to read. Level 1 has to stand in for it, since -1 taken as
  // unsigned would be the huge number in the message below.
  services_.player = -1;
  TradeCabinetUnit& shop = cabinet(40);
  units::restockTradeCabinet(shop);
  // An empty list would let the level check pass without testing anything.
  ASSERT_FALSE(made.empty());
  for (const units::LootCreation& c : made) EXPECT_LE(c.spec.level, 7u) << "no level drawn around 4294967295";
}

}  // namespace

// The inventory: where an arriving item goes by its kind, stacking, a full
// pack, the slot table, restored items, the weapon sets, the quick choice,
// potions, gold and trade.
#include "units/inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/random_channels.h"
#include "tests/units/inventory_world.h"
#include "tests/units/support/combat_client.h"
#include "units/inventory_gold.h"
#include "units/inventory_use.h"

namespace {

using units::Unit;
using units_testing::InventoryWorld;

// Drives the inventory functions on units from the shared world and checks where an item ends up,
// what the player is told and what is sent to the client. Items start either loose in room 0 or
// already carried in a container, and the results are read back from the container lists, the
// services and the call trace. Two numberings meet here: containers 12 to 27 are the pack, reached
// as quick slots 0 to 15, while functions that work on slots take control numbers, such as 204 for
// container 6. The client keeps three-argument commands in a list of their own, which the theft
// test reads.
struct TripleClient : units_testing::CombatClient {
  struct Triple {
    uint32_t type;
    int32_t a, b, c;
  };
  std::vector<Triple> triples;
  int32_t sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c) override {
    triples.push_back({type, a, b, c});
    return 1;
  }
};

class Inventory : public InventoryWorld {
 protected:
  void SetUp() override {
    InventoryWorld::SetUp();
    units::setUnitClientSlots(&client_);
  }
  void TearDown() override {
    // Cleared while client_ still exists, so the global pointer never outlives the fixture member
    // it points to.
    units::setUnitClientSlots(nullptr);
    InventoryWorld::TearDown();
  }
  TripleClient client_;
};

TEST_F(Inventory, ArrivingItemsAreEquippedOrPackedByKind) {
  struct Case {
    const char* name;
    int32_t kind;
    bool identified;
    std::vector<uint32_t> taken;  // containers holding an item of the kind before
    uint32_t expected;
  };
  const Case cases[] = {
      {"unidentified sword to the pack", 0, false, {}, 12},
      {"identified sword in hand", 0, true, {}, 6},
      {"second sword on the back", 0, true, {6}, 3},
      {"third sword to the pack", 0, true, {6, 3}, 12},
      {"boots", 18, true, {}, 7},
      {"unidentified boots to the pack", 18, false, {}, 12},
      {"first ring", 20, true, {}, 9},
      {"second ring", 20, true, {9}, 10},
      {"shield in the off hand", 4, true, {}, 5},
      {"quiver on the back when the off hand is taken", 13, true, {5}, 4},
      {"helm", 15, true, {}, 1},
      {"body armour", 16, true, {}, 2},
      {"amulet", 17, true, {}, 0},
      {"gloves", 19, true, {}, 8},
      {"a gem to the pack", 27, true, {}, 12},
  };
  // Every case gets a holder of its own, so nothing placed by one case fills a slot in the next.
  // The ids run on through all of them: the first case uses holder 100 and item 101, the third
  // uses holder 104, filler 105 and item 106.
  int32_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit& owner = holder(id++);
    for (uint32_t container : c.taken) carried(id++, c.kind, owner, container);
    const int32_t itemId = id++;
    Unit& item = loose(itemId, c.kind, c.identified);
    ASSERT_TRUE(units::addItemToInventory(&owner, itemId));
    EXPECT_EQ(units::containerOfItem(owner, itemId), static_cast<int32_t>(c.expected));
    EXPECT_EQ(item.spawn.holderId, owner.unitId);
    // A held item lies in no room, so taking it must set the room to -1 along with setting the
    // holder.
    EXPECT_EQ(item.spawn.roomIndex, -1);
  }
}

TEST_F(Inventory, SecondSwordGoesOnTheBackWhenTheHandIsTaken) {
  carried(50, kSword, *player_, 6);
  loose(10, kSword);
  ASSERT_TRUE(units::addItemToInventory(player_, 10));
  EXPECT_EQ(ids(3), std::vector<int32_t>{10});
  // The sword already in hand stays there; the newcomer does not push it out.
  EXPECT_EQ(ids(6), std::vector<int32_t>{50});
}

TEST_F(Inventory, EquippingIdentifiesWithAMessageAndTheClubIsRefused) {
  Unit& helm = loose(10, 15, false);
  helm.displayName = u"Iron Helm";
  // Ordinary placement sends an unidentified item to the pack, as the table above shows. Naming a
  // slot control is the route that equips it, and that identifies it. Control 199 is the helm
  // slot.
  ASSERT_TRUE(units::placeItemInSlot(*player_, 199, 10));
  EXPECT_TRUE(helm.spawn.identified);
  EXPECT_EQ(services_.messages.front(), "You identified a Iron Helm");
  loose(11, kClub);
  EXPECT_FALSE(units::addItemToInventory(player_, 11));
  // -1 means that none of the player's containers holds the item.
  EXPECT_EQ(units::containerOfItem(*player_, 11), -1);
}

TEST_F(Inventory, ElevenAlikePotionsFillOneContainerAndOpenTheNext) {
  // A container holds ten alike potions: ids 10 to 19 fill container 12, and the eleventh, id 20,
  // starts container 13.
  for (int32_t id = 10; id < 21; ++id) ASSERT_TRUE(units::addItemToInventory(player_, loose(id, 21).unitId));
  EXPECT_EQ(ids(12).size(), 10u);
  EXPECT_EQ(ids(13), std::vector<int32_t>{20});
  // A potion with another affix is not alike and opens a container of its own.
  Unit& other = loose(30, 21);
  other.spawn.affixIds[2] = 7;
  ASSERT_TRUE(units::addItemToInventory(player_, 30));
  EXPECT_EQ(ids(14), std::vector<int32_t>{30});
  // The count runs over all containers and includes item 10 itself, giving ten plus one; potion 30
  // is left out because of its affix. The stack count below looks at pack slot 0 alone, which is
  // container 12.
  EXPECT_EQ(units::countItemsStackingWith(*player_, 10), 11u);
  EXPECT_EQ(units::packStackCount(*player_, 0), 10u);
}

TEST_F(Inventory, AFullPackRefusesWithMessageAndSound) {
  // One gem in each of the sixteen pack containers is enough to leave no room, since the arriving
  // gem is refused although it is of the same kind.
  for (uint32_t c = 12; c < 28; ++c) carried(static_cast<int32_t>(40 + c), 27, *player_, c);
  Unit& gem = loose(10, 27);
  EXPECT_FALSE(units::addItemToInventory(player_, 10));
  EXPECT_EQ(services_.messages.back(), "No room in inventory");
  EXPECT_EQ(count("playUiSound 4"), 1);
  // A refused item is left as it was, still in its room and without a holder.
  EXPECT_EQ(gem.spawn.roomIndex, 0);
  EXPECT_EQ(gem.spawn.holderId, -1);
}

TEST_F(Inventory, EachKindFitsItsSlotControls) {
  struct Row {
    int32_t kind;
    std::vector<int32_t> controls;  // beside the pack
  };
  const Row rows[] = {{0, {202, 204}},  {12, {202, 204}}, {4, {203, 205}}, {13, {203, 205}}, {14, {203, 205}},
                      {15, {199}},      {16, {201}},      {17, {200}},     {18, {206}},      {19, {207}},
                      {20, {208, 209}}, {31, {198}},      {21, {}},        {29, {}}};
  int32_t id = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    loose(id, row.kind);
    for (int32_t control = 198; control <= 226; ++control) {
      const bool listed = std::find(row.controls.begin(), row.controls.end(), control) != row.controls.end();
      // Controls from 211 to 226 are the pack and accept every kind, so only those below must
      // match the row. Control 210 refuses each of these items, yet accepts -1, which stands for
      // no item, in the check after the loop.
      EXPECT_EQ(units::canPlaceItemAtSlot(*player_, control, id), listed || control >= 211) << control;
    }
    ++id;
  }
  EXPECT_TRUE(units::canPlaceItemAtSlot(*player_, 210, -1));
  // Item 10 is the sword that control 204 accepted in the loop, so the refusal now comes from the
  // missing inventory flag. Even an empty placement is refused without it.
  player_->flags.hasInventory = 0;
  EXPECT_FALSE(units::canPlaceItemAtSlot(*player_, 204, 10));
  EXPECT_FALSE(units::canPlaceItemAtSlot(*player_, 204, -1));
}

TEST_F(Inventory, RestoredItemsGoBackOrFallBackToOrdinaryPlacement) {
  Unit& kept = loose(10, kSword);
  // A found sword would go to the empty hand, container 6. Landing in 3 proves that the remembered
  // place was used, and the place is then cleared to -1 so that it serves once.
  kept.spawn.placementId = 3;
  ASSERT_TRUE(units::addItemToInventory(player_, 10));
  EXPECT_EQ(ids(3), std::vector<int32_t>{10});
  EXPECT_EQ(kept.spawn.placementId, -1);
  // A ring restored into the helm container is placed as a found ring.
  Unit& ring = loose(11, kRing);
  ring.spawn.placementId = 1;
  ASSERT_TRUE(units::addItemToInventory(player_, 11));
  EXPECT_EQ(ids(9), std::vector<int32_t>{11});
  EXPECT_EQ(ring.spawn.holderId, kPlayerId);
  // With the pack full it lies at the holder's feet and is reported not placed.
  for (uint32_t c = 12; c < 28; ++c) carried(static_cast<int32_t>(40 + c), 27, *player_, c);
  Unit& gem = loose(12, 27);
  gem.spawn.placementId = 0;
  // Room 3 differs from the holder's room 0, so the checks below can see the gem being moved to
  // the holder. An ordinary refused item, by contrast, stays where it lay.
  gem.spawn.roomIndex = 3;
  EXPECT_FALSE(units::addItemToInventory(player_, 12));
  EXPECT_EQ(gem.spawn.holderId, -1);
  EXPECT_EQ(gem.spawn.roomIndex, 0);
  EXPECT_FLOAT_EQ(gem.spawn.position.x, 4.0f);
  EXPECT_FLOAT_EQ(gem.spawn.position.z, 2.0f);
}

TEST_F(Inventory, TakingFromAnEquipmentSlotTakesOnlyTheFirstItem) {
  carried(10, kSword, *player_, 6);
  carried(11, kSword, *player_, 6);
  EXPECT_EQ(units::takeItemFromSlot(*player_, 204, true), 10);
  EXPECT_EQ(ids(6), std::vector<int32_t>{11});
  EXPECT_EQ(units::gUnitTable().unitAt(10)->spawn.holderId, -1);
  // An empty slot gives -1 rather than an item id.
  EXPECT_EQ(units::takeItemFromSlot(*player_, 198, true), -1);
}

TEST_F(Inventory, SwappingWeaponSetsWithEmptySparesEmptiesTheHands) {
  carried(10, kSword, *player_, 6);
  carried(11, 4, *player_, 5);
  // Hand 6 trades places with back 3, and off hand 5 with back 4. Empty spares do not stop the
  // exchange, so a second swap restores the first arrangement.
  units::swapWeaponSets(*player_);
  EXPECT_EQ(ids(3), std::vector<int32_t>{10});
  EXPECT_EQ(ids(4), std::vector<int32_t>{11});
  EXPECT_TRUE(ids(6).empty());
  EXPECT_TRUE(ids(5).empty());
  units::swapWeaponSets(*player_);
  EXPECT_EQ(ids(6), std::vector<int32_t>{10});
  EXPECT_EQ(ids(5), std::vector<int32_t>{11});
}

TEST_F(Inventory, TheFirstIdentifiedPackItemBecomesTheQuickChoice) {
  loose(10, 21, false);
  ASSERT_TRUE(units::addItemToInventory(player_, 10));
  // The potion lies in container 12, but an unidentified item does not set the choice.
  EXPECT_EQ(services_.quick, -1);
  loose(11, 27);
  ASSERT_TRUE(units::addItemToInventory(player_, 11));
  // The gem went to container 13, which is quick slot 1 (13 minus 12). The next item goes to
  // container 14 and does not replace a choice already made.
  EXPECT_EQ(services_.quick, 1);
  loose(12, 25);
  ASSERT_TRUE(units::addItemToInventory(player_, 12));
  EXPECT_EQ(services_.quick, 1);
  // Taking the only item of the chosen container clears the choice.
  EXPECT_TRUE(units::removeItemFromInventory(*player_, 11));
  EXPECT_EQ(services_.quick, -1);
  // The search by type finds item 12 in container 14, hence slot 2.
  units::selectQuickItemOfType(*player_, 300 + 25);
  EXPECT_EQ(services_.quick, 2);
}

TEST_F(Inventory, GoldIsCountedAndReportedOnce) {
  Unit& pile = loose(10, 31, true, units::kGoldUnitType);
  addType(units::kGoldUnitType, 31);
  pile.spawn.stackCount = 25;
  player_->gold = 5;
  ASSERT_TRUE(units::addItemToInventory(player_, 10));
  EXPECT_EQ(player_->gold, 30u);
  // The amount moves from the pile to the purse, 5 plus 25 making 30, and the pile is emptied so
  // that the same coins are not held twice.
  EXPECT_EQ(pile.spawn.stackCount, 0u);
  EXPECT_EQ(services_.messages, std::vector<std::string>{"25 gold"});
  EXPECT_EQ(count("playUiSound 1"), 1);
  // A monster keeps a pile in its pack.
  Unit& monster = make(20, kMonsterKind);
  monster.flags.hasInventory = 1;
  loose(11, 31).spawn.stackCount = 7;
  ASSERT_TRUE(units::addItemToInventory(&monster, 11));
  EXPECT_EQ(units::firstItemInContainer(monster, 12), 11);
  EXPECT_EQ(monster.gold, 0u);
}

TEST_F(Inventory, GoldIsTakenOnlyWhenItReaches) {
  player_->gold = 10;
  EXPECT_FALSE(units::takeGold(*player_, 11));
  // Taking the full 10 succeeds only because the refused request for 11 left the gold untouched.
  EXPECT_TRUE(units::takeGold(*player_, 10));
  EXPECT_EQ(units::unitGold(*player_), 0u);
  units::addGold(player_, 4);
  EXPECT_EQ(units::unitGold(*player_), 4u);
  Unit& crate = make(20, 47);
  units::addGold(&crate, 4);
  EXPECT_EQ(units::unitGold(crate), 0u);
}

TEST_F(Inventory, TheRejuvenationPotionRestoresHealthThenStamina) {
  struct Case {
    float health;
    float stamina;
    bool drunk;
  };
  // The potion is drunk if either value is short enough. Missing 0.5 health and 0.2 stamina counts
  // as full, so the potion is kept, while full health with 1.0 stamina missing is enough to drink
  // it.
  const Case cases[] = {{50.0f, 10.0f, true}, {100.0f, 10.0f, true}, {99.5f, 49.8f, false}, {100.0f, 49.0f, true}};
  int32_t id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health + c.stamina);
    player_->current.healthMax = 100.0f;
    player_->current.staminaMax = 50.0f;
    player_->current.health = c.health;
    player_->current.stamina = c.stamina;
    loose(id, 24, true, units::kRejuvenationPotionType);
    EXPECT_EQ(units::drinkPotion(*player_, id), c.drunk);
    // The release appears in the trace only for a drunk potion; a refused one must not be used up.
    EXPECT_EQ(count("releaseUnit " + std::to_string(id)), c.drunk ? 1 : 0);
    ++id;
  }
}

TEST_F(Inventory, DrinkingTheHealthPotionTakesItFromItsContainer) {
  player_->current.healthMax = 100.0f;
  player_->current.health = 10.0f;
  addType(units::kHealthPotionType, 21);
  carried(10, 21, *player_, 12).spawn.unitTypeId = units::kHealthPotionType;
  carried(11, 21, *player_, 12).spawn.unitTypeId = units::kHealthPotionType;
  units::drinkHealthPotion(*player_);
  EXPECT_EQ(ids(12), std::vector<int32_t>{11});
  // No mana potion is carried, so this call plays the refusal sound and must leave the remaining
  // health potion alone.
  units::drinkManaPotion(*player_);
  EXPECT_EQ(count("playUiSound 2"), 1);
  EXPECT_EQ(ids(12), std::vector<int32_t>{11});
}

TEST_F(Inventory, QuickItemsOutsideThePackAreRefused) {
  // Pack slots end at 15, which is container 27, so 16 is the first number out of range.
  units::useQuickItem(*player_, 16);
  EXPECT_EQ(services_.messages.back(), "No quick use item equipped");
  // The cooldown holds the item back.
  player_->current.healthMax = 100.0f;
  player_->current.health = 10.0f;
  carried(10, 21, *player_, 12).spawn.unitTypeId = units::kHealthPotionType;
  player_->ai.itemUseTime = 0.5f;
  units::useQuickItem(*player_, 0);
  EXPECT_EQ(ids(12), std::vector<int32_t>{10});
  // A time above zero blocks the use; once it has run below zero the same call goes through.
  player_->ai.itemUseTime = -0.1f;
  // The choice starts at -1, so it is set here by hand. Otherwise the last check would pass even
  // if emptying the chosen container did not clear it.
  services_.quick = 0;
  units::useQuickItem(*player_, 0);
  EXPECT_TRUE(ids(12).empty());
  EXPECT_EQ(services_.quick, -1);
}

TEST_F(Inventory, ScrollsUseACharge) {
  addType(units::kMasteryScrollType, 25);
  Unit& scroll = carried(10, 25, *player_, 12);
  scroll.spawn.unitTypeId = units::kMasteryScrollType;
  scroll.spawn.stackCount = 2;
  // The result tells whether the last charge is gone: false with one of two left, true when the
  // second is spent.
  EXPECT_FALSE(units::readScroll(*player_, 10));
  EXPECT_EQ(player_->skills.masteryPoints, 1u);
  EXPECT_EQ(scroll.spawn.stackCount, 1u);
  EXPECT_TRUE(units::readScroll(*player_, 10));
  // The identify scroll only raises the flag and stays.
  Unit& identify = carried(11, 25, *player_, 13);
  identify.spawn.unitTypeId = units::kIdentifyScrollType;
  identify.spawn.stackCount = 1;
  EXPECT_FALSE(units::readScroll(*player_, 11));
  EXPECT_TRUE(services_.identify);
  EXPECT_EQ(identify.spawn.stackCount, 1u);
  // This call is the one that spends the charge. It is given only the holder, finds the scroll in
  // the pack itself and, as it was the last charge, empties the container.
  EXPECT_TRUE(units::useIdentifyScroll(*player_));
  EXPECT_TRUE(ids(13).empty());
}

TEST_F(Inventory, TradeTakesOnlyWhatTheCabinetAgrees) {
  carried(10, kSword, *player_, 12);
  units::sellItemToMerchant(*player_, 10);  // the cabinet pays nothing for it
  EXPECT_EQ(ids(12), std::vector<int32_t>{10});
  EXPECT_EQ(player_->gold, 0u);
  services_.prices[10] = 40;
  units::sellItemToMerchant(*player_, 10);
  EXPECT_TRUE(ids(12).empty());
  EXPECT_EQ(player_->gold, 40u);
  // Bought back once; the repeated message neither charges nor moves it.
  units::buyItemFromMerchant(*player_, 10, 30);
  EXPECT_EQ(player_->gold, 10u);
  EXPECT_EQ(units::containerOfItem(*player_, 10), 6);  // a found sword is taken in hand
  // The first purchase took item 10 out of the cabinet's stock, so the repeat finds nothing to
  // hand over. Gold stays at 40 minus 30.
  units::buyItemFromMerchant(*player_, 10, 30);
  EXPECT_EQ(player_->gold, 10u);
  EXPECT_EQ(units::containerOfItem(*player_, 10), 6);
  EXPECT_EQ(units::gUnitTable().unitAt(10)->spawn.holderId, kPlayerId);
}

TEST_F(Inventory, ClearingReleasesEveryItem) {
  carried(10, kSword, *player_, 6);
  carried(11, 21, *player_, 20);
  player_->gold = 9;
  units::clearInventory(player_);
  EXPECT_EQ(player_->gold, 0u);
  for (const core::IdArray& c : player_->containers) EXPECT_EQ(c.count, 0u);
  // Clearing empties the containers at once, but the units themselves are only queued for
  // deletion. They leave the unit table when the queue is flushed, so the null checks must come
  // after this.
  units::gUnitTable().flushUnitDeletions(true);
  EXPECT_EQ(units::gUnitTable().unitAt(10), nullptr);
  EXPECT_EQ(units::gUnitTable().unitAt(11), nullptr);
}

TEST_F(Inventory, AGemTakesTheFirstFreeSocket) {
  Unit& sword = carried(10, kSword, *player_, 6);
  sword.item.socketCount = 2;
  sword.item.sockets[0] = 30;
  // Socket 0 is taken, so the gem goes to index 1. That fills both sockets and the next gem is
  // refused.
  EXPECT_TRUE(units::insertSocketGem(sword, 31));
  EXPECT_EQ(sword.item.sockets[1], 31);
  EXPECT_FALSE(units::insertSocketGem(sword, 32));
}

TEST_F(Inventory, RequestedItemsAreAskedForIntoTheHoldersInventory) {
  player_->spawn.roomIndex = 2;
  // The first value is the stack count and the seven after it are the affixes in order, so
  // values[1] becomes affix 0 and values[7] becomes affix 6.
  const int32_t values[8] = {3, 5, -1, -1, -1, -1, -1, 9};
  units::requestItemForUnit(player_, 321, values);
  ASSERT_EQ(client_.creations.size(), 1u);
  const units::CreationRecord& r = client_.creations[0];
  EXPECT_EQ(r.spawn.unitTypeId, 321);
  EXPECT_EQ(r.spawn.level, 1);
  EXPECT_EQ(r.spawn.holderId, kPlayerId);
  EXPECT_EQ(r.spawn.roomIndex, 2);
  EXPECT_EQ(r.spawn.stackCount, 3u);
  EXPECT_EQ(r.spawn.affixIds[0], 5);
  EXPECT_EQ(r.spawn.affixIds[6], 9);
  EXPECT_EQ(r.extension.reason, units::kReasonIntoInventory);
  units::requestItemForUnit(&make(20, 47), 321, values);  // a unit without inventory asks for nothing
  EXPECT_EQ(client_.creations.size(), 1u);
}

TEST_F(Inventory, AThiefTakesTheFirstItemOfAPackContainer) {
  Unit& thief = make(20, kMonsterKind);
  // An empty pack gives -1 and sends no command.
  EXPECT_EQ(units::stealRandomPackItem(*player_, thief), -1);
  EXPECT_TRUE(client_.triples.empty());
  // A fixed seed makes the random pick repeatable.
  core::gRandomChannels().initRandomChannel(core::kRandomUnit, 7, 0, 0);
  for (auto [id, container, name] : {std::tuple{10, 12u, u"Ruby"}, {11, 12u, u"Opal"}, {12, 15u, u"Ruby"}}) {
    Unit& gem = carried(id, 27, *player_, container);
    gem.displayName = name;
    // An item that is not selectable has an empty name outside the editor, and the message below
    // needs the name.
    gem.flags.selectable = 1;
  }
  const int32_t taken = units::stealRandomPackItem(*player_, thief);
  // The pick is between containers 12 and 15, and the first item of the chosen one is taken: 10 or
  // 12, never the Opal behind the first Ruby. Both candidates share a name, so the message is the
  // same either way.
  ASSERT_TRUE(taken == 10 || taken == 12) << taken;
  ASSERT_EQ(client_.triples.size(), 1u);
  EXPECT_EQ(client_.triples[0].type, 69u);
  EXPECT_EQ(client_.triples[0].a, 20);
  EXPECT_EQ(client_.triples[0].b, kPlayerId);
  EXPECT_EQ(client_.triples[0].c, taken);
  EXPECT_EQ(services_.messages.back(), "<color:1,0,0>Ruby</color> was looted while you were knocked out");
  // The message's answer moves the item to the thief.
  thief.flags.hasInventory = 1;
  units::takeItemFromContainer(thief, kPlayerId, taken);
  EXPECT_EQ(units::containerOfItem(*player_, taken), -1);
  EXPECT_EQ(units::containerOfItem(thief, taken), 12);
}

TEST_F(Inventory, ASwapPutsTheCursorItemInAndSendsTheTakenOne) {
  carried(11, kSword, *player_, 6);
  Unit& held = make(10, kSword);
  held.spawn.roomIndex = -1;
  services_.held = 10;
  units::swapHeldItemWithSlot(*player_, 204);
  EXPECT_EQ(ids(6), std::vector<int32_t>{10});
  EXPECT_EQ(services_.held, -1);
  // The sword taken out has no holder and is not put on the cursor directly; its id goes out in
  // command 61 instead.
  EXPECT_EQ(units::gUnitTable().unitAt(11)->spawn.holderId, -1);
  ASSERT_EQ(client_.commands.size(), 1u);
  EXPECT_EQ(client_.commands[0].type, 61u);
  EXPECT_EQ(client_.commands[0].a, 11);
  // The slot refuses what does not fit it.
  Unit& helm = make(12, 15);
  helm.spawn.roomIndex = -1;
  services_.held = 12;
  units::placeHeldItemInSlot(*player_, 204);
  EXPECT_EQ(ids(6), std::vector<int32_t>{10});
  EXPECT_EQ(units::containerOfItem(*player_, 12), -1);
}

TEST_F(Inventory, AQuickItemUnderTheIdentifyCursorIsIdentifiedAndUsed) {
  player_->current.healthMax = 100.0f;
  player_->current.health = 10.0f;
  player_->ai.itemUseTime = -1.0f;
  Unit& potion = carried(10, 21, *player_, 14);
  potion.spawn.unitTypeId = units::kHealthPotionType;
  potion.spawn.identified = 0;
  potion.displayName = u"Health Potion";
  potion.flags.selectable = 1;
  services_.identify = true;
  // Slot 2 is container 14. One call does both steps: it identifies the potion, which lowers the
  // identify flag, and then drinks it. The negative use time set above keeps the cooldown from
  // stopping the second step.
  units::useQuickItem(*player_, 2);
  EXPECT_TRUE(potion.spawn.identified);
  EXPECT_FALSE(services_.identify);
  EXPECT_EQ(services_.messages.front(), "You identified a Health Potion");
  EXPECT_TRUE(ids(14).empty());
  ASSERT_EQ(client_.commands.size(), 1u);
  EXPECT_EQ(client_.commands[0].type, 83u);
  EXPECT_EQ(client_.commands[0].b, units::kHealthPotionType);
}

}  // namespace

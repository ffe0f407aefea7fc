// The character panel's views over a player: which view closes which, the
// sheet's values and spend buttons, the inventory's presses and the shop.
#include "ui/character_panel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/console_commands.h"
#include "database/dbase.h"
#include "database/unit_type_record.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "tests/ui/player_fixture.h"
#include "ui/character_sheet.h"
#include "ui/inventory_tab.h"
#include "ui/panel_client_seams.h"
#include "ui/picture_control.h"
#include "ui/screen_console_commands.h"
#include "ui/shop_screen.h"
#include "units/inventory.h"
#include "units/inventory_use.h"
#include "units/unit_kinds.h"
#include "units/unit_seams.h"

namespace {

using namespace ui;

constexpr int32_t kSword = 1, kHelm = 15, kPotion = 21, kGem = 27, kGold = 31;
// An item type the merchants price: kind 1 asks 10 gold and 3 a level above 1.
constexpr int32_t kPricedType = 400;

// One command as the client would send it. The defaulted comparison covers the type and the words
// in order, so comparing whole vectors also catches extra, missing or reordered commands. gtest
// finds PrintTo by its argument type and shows a failure as, for example, 77(204 ).
struct Message {
  uint32_t type;
  std::vector<int32_t> words;
  bool operator==(const Message&) const = default;
  friend void PrintTo(const Message& m, std::ostream* out) {
    *out << m.type << "(";
    for (int32_t w : m.words) *out << w << " ";
    *out << ")";
  }
};

// Turns the overridden send calls into Message entries and carries nothing out: gold, points and
// items stay as the test set them, however many commands are sent. Pair and value commands leave
// the same kind of entry, so a test cannot tell them apart.
struct Recorder : ui_test::SentMessages {
  std::vector<Message> all;
  int32_t sendPairCommand(uint32_t type, int32_t a, int32_t b) override { return note(type, {a, b}); }
  int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) override { return note(type, {a, b}); }
  int32_t sendUnitCommand(uint32_t type, int32_t a) override { return note(type, {a}); }
  int32_t sendTripleCommand(uint32_t type, int32_t a, int32_t b, int32_t c) override { return note(type, {a, b, c}); }
  int32_t sendCommand(uint32_t type) override { return note(type, {}); }
  int32_t note(uint32_t type, std::vector<int32_t> words) {
    all.push_back({type, std::move(words)});
    return 1;
  }
};

// Keeps the held item and identify mode in plain fields, so a test can set them directly and read
// back what the panel did. A held id of -1 means an empty hand.
struct HandServices : ui_test::PlayerServices {
  int32_t held = -1;
  bool identify = false;
  int32_t heldItem() const override { return held; }
  void setHeldItem(int32_t id) override { held = id; }
  bool identifyMode() const override { return identify; }
  void setIdentifyMode(bool on) override { identify = on; }
};

struct Panel : ui_test::PlayerFixture {
  HandServices hand;
  Recorder client;
  PanelClientSeams flags;

  void SetUp() override {
    PlayerFixture::SetUp();
    hand.player = kPlayerId;
    // Installed after the base SetUp so that these take the place of whatever services it had set.
    units::setUnitServices(&hand);
    units::setUnitClientSlots(&client);
    setPanelClientSeams(&flags);
    player->flags.hasInventory = 1;
    m.createScreens();
    // The command table is global. Clearing it before registering keeps commands from an earlier
    // test out, and run() depends on the registration that follows.
    core::clearConsoleCommands();
    registerScreenConsoleCommands();
  }
  void TearDown() override {
    core::clearConsoleCommands();
    setPanelClientSeams(nullptr);
    PlayerFixture::TearDown();
    // Drops the record addPricedType may have put into the global database; otherwise type 400
    // would still have a price in the next test.
    database::gDatabase().freeDatabase();
  }
  static void addPricedType() {
    auto* type = new database::UnitTypeRecord;
    type->baseunittype = static_cast<database::UnitKind>(kSword);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(kPricedType), type);
  }
  CharacterPanel& view(int32_t id) { return *characterPanel(id); }
  // Runs a console line the way the game opens its views. The ASSERT leaves only this helper, so
  // after a failed command the calling test still goes on.
  void run(const char16_t* line) {
    char16_t error[256];
    ASSERT_TRUE(core::executeConsoleLine(line, error, 256)) << platform::utf16ToUtf8(error);
  }
  // The centre of a control of an open screen.
  static ControlPoint centre(const Screen& s, uint16_t id) {
    // A missing control is reported as a failure and yields point 0,0, so the test carries on
    // without using a null pointer.
    const Control* c = s.findControl(id);
    EXPECT_NE(c, nullptr) << id;
    return c ? ControlPoint{(c->left + c->right) / 2, (c->top + c->bottom) / 2} : ControlPoint{};
  }
  // Calls the screen directly, past the manager, so other open screens cannot take the press. In
  // these tests event 0 is a left press, 1 a release and 3 a right press.
  bool press(Screen& s, uint16_t id, uint32_t event = 0) {
    tick(0.5f);  // past the click guard
    return s.onMouse(event, centre(s, id));
  }
  // A new item in the container; its id.
  int32_t item(uint32_t container, int32_t kind, int32_t type = 5) {
    // Read before give, since the function relies on give using nextId for the new item.
    const int32_t id = nextId;
    give(container, kind, type);
    return id;
  }
  // A free item for the hand.
  int32_t loose(int32_t kind, int32_t type = 5) {
    // Takes its id from the same counter as item(), so the two never clash. The unit goes into the
    // unit table but into no container, as an item in the hand would.
    const int32_t id = nextId++;
    auto* unit = new units::Unit(id, kind, type);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return id;
  }
  std::u16string text(const Screen& s, uint16_t id) { return s.findControl(id)->text; }
};

TEST_F(Panel, EachViewShowsOnlyItsOwnIdRange) {
  run(u"doDisplayCharacter()");
  run(u"doDisplayInventory()");
  CharacterPanel& sheet = view(kSheetScreen);
  CharacterPanel& inventory = view(kInventoryScreen);
  EXPECT_FALSE(sheet.findControl(16)->hidden);
  EXPECT_TRUE(sheet.findControl(204)->hidden);
  EXPECT_FALSE(inventory.findControl(204)->hidden);
  EXPECT_TRUE(inventory.findControl(16)->hidden);
  EXPECT_EQ(sheet.noTooltips, 1);
  int32_t layoutId = -1;
  inventory.describe(&layoutId, nullptr);
  EXPECT_EQ(layoutId, kInventoryScreen) << "each instance reports its own id";

  // Together the ranges cover ids 0 to 227 without gap or overlap, so widening one would show a
  // neighbour's controls as well. Screen 17 appears twice because the class chooses between 56 to
  // 94 and 95 to 121.
  struct Case {
    int32_t screen;
    bool warrior;
    uint16_t lo, hi;
    uint8_t noTooltips;
  } cases[] = {{14, true, 0, 55, 1},    {15, true, 169, 175, 0}, {16, true, 183, 227, 1}, {17, true, 56, 94, 1},
               {17, false, 95, 121, 1}, {18, true, 122, 168, 1}, {19, false, 176, 182, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const PanelIdRange r = panelIdRange(c.screen, c.warrior);
    EXPECT_EQ(r.lo, c.lo);
    EXPECT_EQ(r.hi, c.hi);
    EXPECT_EQ(r.noTooltips, c.noTooltips);
  }
}

TEST_F(Panel, SpaceClosesTheNewerViewAndEscapeTheOther) {
  run(u"doDisplayCharacter()");
  run(u"doDisplayInventory()");
  ASSERT_TRUE(m.isScreenOpen(kSheetScreen) && m.isScreenOpen(kInventoryScreen));
  // The newest screen gets the key first.
  EXPECT_TRUE(view(kInventoryScreen).onKey(nullptr, platform::WM_CHAR, u' ', 0));
  // The key only starts the closing. It takes draws with time passing between them before the
  // manager stops counting the screen as open.
  view(kInventoryScreen).draw();
  tick(2.0f);
  view(kInventoryScreen).draw();
  view(kInventoryScreen).draw();  // the fade ends
  EXPECT_FALSE(m.isScreenOpen(kInventoryScreen));
  EXPECT_TRUE(m.isScreenOpen(kSheetScreen));
  EXPECT_TRUE(view(kSheetScreen).onKey(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  // No draw follows this key, so the sheet is still fading and its state is what shows that Escape
  // worked.
  EXPECT_EQ(view(kSheetScreen).state, kScreenClosing);
  EXPECT_FALSE(view(kSheetScreen).onKey(nullptr, platform::WM_KEYDOWN, 'A', 0)) << "other keys are not taken";
}

TEST_F(Panel, ClosingAViewClosesTheShopAndClearsIdentifyAndNoDrop) {
  run(u"doDisplayInventory()");
  m.pushScreen(kShopScreenId);
  // Both flags are switched on first, so finding them off afterwards proves that closing the view
  // cleared them.
  hand.identify = true;
  flags.setNoDropMarker(true);
  m.popScreen(kInventoryScreen, false);
  EXPECT_FALSE(m.isScreenOpen(kShopScreenId));
  EXPECT_FALSE(hand.identify);
  EXPECT_FALSE(flags.noDropMarker());
}

TEST_F(Panel, APressOnThePageBackgroundIsConsumedAndOneBesideItIsNot) {
  run(u"doDisplayCharacter()");
  CharacterPanel& sheet = view(kSheetScreen);
  tick(0.5f);
  EXPECT_TRUE(sheet.onMouse(0, {470, 600})) << "inside the left page, no control";
  // This is the side where the inventory would be. The sheet has to refuse the press because it
  // does not cover that half.
  EXPECT_FALSE(sheet.onMouse(0, {800, 300})) << "the right half, with no view there";
  EXPECT_TRUE(sheet.onMouse(1, {800, 300})) << "a release is always taken";
  EXPECT_TRUE(client.all.empty());
}

TEST_F(Panel, TheSheetShowsThePlayersValues) {
  player->displayName = u"Ysolde";
  player->spawn.unitTypeId = 138;
  player->spawn.level = 3;
  player->stats.experience = 1234;
  // Base and current value are shown side by side and rounded, not cut: 10.4 becomes 10 in control
  // 14 and 12.6 becomes 13 in control 15.
  player->stats.attributes[0] = 10.4f;
  player->current.attributes[0] = 12.6f;
  // The controls do not follow the index order: index 1 is shown in control 42 and index 2 in
  // control 40. The values round to 8 and 3, so swapped headings would fail the test.
  player->current.resistances[1] = 7.5f;  // cold
  player->current.resistances[2] = 3.2f;  // lightning
  player->current.armour = 5.0f;
  player->stats.attributePoints = 2;
  run(u"doDisplayCharacter()");
  CharacterPanel& sheet = view(kSheetScreen);
  sheet.update();
  EXPECT_EQ(text(sheet, 4), u"Rogue");
  EXPECT_EQ(text(sheet, 6), u"3");
  EXPECT_EQ(text(sheet, 8), u"1234");
  EXPECT_EQ(text(sheet, 14), u"10");
  EXPECT_EQ(text(sheet, 15), u"13");
  EXPECT_EQ(text(sheet, 42), u"8") << "cold goes under the cold heading";
  EXPECT_EQ(text(sheet, 40), u"3");
  EXPECT_EQ(text(sheet, 54), u" 5");
  EXPECT_EQ(text(sheet, 47), u"Points to spend  2");
  EXPECT_FALSE(sheet.findControl(16)->hidden);

  player->spawn.unitTypeId = 140;
  // Relies on the update above having written Rogue; type 140 must leave that text standing
  // instead of blanking it.
  sheet.update();
  EXPECT_EQ(text(sheet, 4), u"Rogue") << "a type without a class word leaves the text";

  // Each end is rounded and padded on the left to two characters, so 3.5 and 7.49 give " 4 -  7".
  // Halves go up, as 12.5 becomes 13, and 130 simply outgrows the padding.
  struct Range {
    float lo, hi;
    const char16_t* shown;
  } ranges[] = {{3.5f, 7.49f, u" 4 -  7"}, {0.0f, 0.4f, u" 0 -  0"}, {12.5f, 130.2f, u"13 - 130"}};
  for (const Range& r : ranges) EXPECT_EQ(damageRangeText(r.lo, r.hi), r.shown);
}

TEST_F(Panel, EachSpendButtonSendsItsOwnIdAndHiddenButtonsSendNothing) {
  player->stats.attributePoints = 1;
  run(u"doDisplayCharacter()");
  CharacterPanel& sheet = view(kSheetScreen);
  sheet.update();
  // The command carries the id of the button, not an attribute index. One point is enough for all
  // the presses because the recorder never spends it.
  for (uint16_t id : {16, 20, 24, 28, 32, 36}) {
    client.all.clear();
    EXPECT_TRUE(press(sheet, id));
    EXPECT_EQ(client.all, (std::vector<Message>{{66, {kPlayerId, id}}})) << id;
  }
  client.all.clear();
  player->stats.attributePoints = 0;
  // The buttons follow the points only when the sheet updates, so without this call they would
  // still be visible.
  sheet.update();
  EXPECT_TRUE(sheet.findControl(16)->hidden);
  EXPECT_TRUE(sheet.findControl(47)->hidden);
  press(sheet, 16);
  EXPECT_TRUE(client.all.empty());
}

TEST_F(Panel, WithoutAPlayerTheViewsRefreshAndSendNothing) {
  player->stats.attributePoints = 1;
  run(u"doDisplayCharacter()");
  run(u"doDisplayInventory()");
  // Updated once while the player and a point exist, so the spend button is showing when the
  // player disappears. The press on 16 then tests the missing player and not a hidden button.
  view(kSheetScreen).update();
  hand.player = -1;
  view(kSheetScreen).update();
  view(kInventoryScreen).update();
  press(view(kSheetScreen), 16);
  press(view(kInventoryScreen), 211);
  press(view(kInventoryScreen), 211, 3);
  EXPECT_TRUE(client.all.empty());
}

TEST_F(Panel, TheSlotMapAndItsFallbacks) {
  // The index is the container and the value its control. Containers 0 and 1 and containers 5 and
  // 6 are crossed (200, 199 and 205, 204), so adding an offset would not work for equipment.
  const int32_t controls[] = {200, 199, 201, 202, 203, 205, 204, 206, 207, 208, 209, 210};
  for (int32_t c = 0; c < 12; ++c) {
    EXPECT_EQ(containerControlId(c), controls[c]);
    EXPECT_EQ(controlContainer(controls[c]), c);
  }
  // Pack containers 12 to 27 do follow an offset of 199, giving controls 211 to 226.
  EXPECT_EQ(containerControlId(12), 211);
  EXPECT_EQ(containerControlId(27), 226);
  EXPECT_EQ(controlContainer(226), 27);
  // Ids out of range are not reported as errors. They land on the first pack slot, control 211 or
  // container 12, so callers that must tell the difference have to check first.
  for (int32_t other : {-1, 28, 500}) EXPECT_EQ(containerControlId(other), 211) << other;
  for (int32_t other : {198, 227, 0}) EXPECT_EQ(controlContainer(other), 12) << other;
  EXPECT_TRUE(isPackControl(211));
  EXPECT_FALSE(isPackControl(210));
  EXPECT_FALSE(isPackControl(227));
  EXPECT_EQ(backpackItemAt(*player, 3), -1);
  // backpackItemAt counts from the start of the pack, so index 3 means container 12 + 3 = 15.
  const int32_t potion = item(15, kPotion);
  EXPECT_EQ(backpackItemAt(*player, 3), potion);
}

TEST_F(Panel, TheSlotsShowTheContainersAndTheGold) {
  const int32_t sword = item(6, kSword);
  const int32_t potion = item(12, kPotion);
  // Above 2147483647, the largest signed 32-bit value, so the gold has to be formatted as
  // unsigned.
  player->gold = 4000000000u;
  run(u"doDisplayInventory()");
  CharacterPanel& inventory = view(kInventoryScreen);
  inventory.update();
  EXPECT_EQ(asPicture(inventory.findControl(204))->unit, sword);
  EXPECT_EQ(asPicture(inventory.findControl(211))->unit, potion);
  EXPECT_EQ(asPicture(inventory.findControl(199))->unit, -1);
  EXPECT_EQ(text(inventory, 198), u"4000000000");
  // The container is no longer empty, but its id leads to no unit. The slot and its tooltip must
  // then behave as if nothing were there.
  core::appendToIdArray(player->containers[1], 999);  // names no unit
  inventory.update();
  EXPECT_EQ(asPicture(inventory.findControl(199))->unit, -1);
  EXPECT_EQ(inventoryTooltipText(inventory, 199, false), u"");
  EXPECT_EQ(inventoryTooltipText(inventory, 198, false), u"Gold");
}

TEST_F(Panel, ALeftPressPicksUpPlacesStacksOrExchanges) {
  // In the expected commands 77 picks up or exchanges and 76 puts down or stacks, each with the
  // pressed control. Gold is the exception: it is sent with 198 whichever pack slot was pressed. A
  // stack takes a tenth potion but no eleventh, and equipment slots exchange even alike items.
  struct Case {
    const char* name;
    int32_t heldKind;  // -1 nothing held
    int32_t slotKind;  // -1 empty
    uint16_t control;
    uint32_t stacked;  // alike potions already in the slot
    std::vector<Message> expected;
  } cases[] = {
      {"empty, nothing held", -1, -1, 211, 0, {}},
      {"occupied, nothing held: picked up", -1, kSword, 204, 0, {{77, {204}}}},
      {"empty, held and fitting", kSword, -1, 204, 0, {{76, {204}}}},
      {"empty, held but not fitting", kSword, -1, 199, 0, {}},
      {"occupied, held but not fitting", kSword, kHelm, 199, 0, {}},
      {"occupied by another kind: exchanged", kSword, kSword + 1, 204, 0, {{77, {204}}}},
      {"nine alike potions: stacked", kPotion, kPotion, 211, 9, {{76, {211}}}},
      {"ten alike potions: exchanged", kPotion, kPotion, 211, 10, {{77, {211}}}},
      {"alike on equipment: exchanged", kSword, kSword, 204, 1, {{77, {204}}}},
      {"gold over an empty pack slot", kGold, -1, 213, 0, {{76, {198}}}},
      {"gold over a potion", kGold, kPotion, 213, 1, {{76, {198}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tearing down before setting up leaves the fixture ready at the end of each round, so gtest's
    // own TearDown after the last row still has a matching SetUp.
    TearDown();  // each case on a fresh panel and player
    SetUp();
    // SetUp does not empty the recorder, so commands from the previous row would otherwise be
    // compared with this one.
    client.all.clear();
    if (c.slotKind >= 0) {
      const uint32_t container = static_cast<uint32_t>(controlContainer(c.control));
      // A row with a slot kind and a stacked count of 0 still needs one item in the slot, hence
      // the minimum of 1.
      for (uint32_t i = 0; i < std::max(1u, c.stacked); ++i) item(container, c.slotKind);
    }
    hand.held = c.heldKind >= 0 ? loose(c.heldKind) : -1;
    run(u"doDisplayInventory()");
    EXPECT_TRUE(press(view(kInventoryScreen), c.control));
    EXPECT_EQ(client.all, c.expected);
  }
}

TEST_F(Panel, IdentifyModeEndsOnTheNextSlotPressAndUsesAScrollOnlyForAnUnknownItem) {
  const int32_t known = item(6, kSword);
  const int32_t unknown = item(1, kHelm);
  units::gUnitTable().unitAt(unknown)->spawn.identified = 0;
  // Container 20 belongs to the pack. The stack of 2 makes a used scroll visible as a drop to 1,
  // with the unit still there to be read.
  const int32_t scroll = item(20, 25, units::kIdentifyScrollType);
  units::gUnitTable().unitAt(scroll)->spawn.stackCount = 2;
  run(u"doDisplayInventory()");
  CharacterPanel& inventory = view(kInventoryScreen);
  hand.identify = true;
  press(inventory, 204);
  EXPECT_FALSE(hand.identify);
  EXPECT_EQ(units::gUnitTable().unitAt(scroll)->spawn.stackCount, 2u) << "no scroll for a known item";
  EXPECT_TRUE(units::gUnitTable().unitAt(known)->spawn.identified);
  hand.identify = true;
  press(inventory, 199);
  EXPECT_FALSE(hand.identify);
  EXPECT_TRUE(units::gUnitTable().unitAt(unknown)->spawn.identified);
  EXPECT_EQ(units::gUnitTable().unitAt(scroll)->spawn.stackCount, 1u);
  EXPECT_TRUE(client.all.empty()) << "identifying picks nothing up";
}

TEST_F(Panel, ARightPressSetsAGemSellsInTheShopOrUsesAPackItem) {
  const int32_t sword = item(6, kSword);
  units::gUnitTable().unitAt(sword)->item.socketCount = 2;
  const int32_t potion = item(14, kPotion);
  run(u"doDisplayInventory()");
  CharacterPanel& inventory = view(kInventoryScreen);

  press(inventory, 204, 3);
  press(inventory, 213, 3);
  // Control 213 is the third pack slot, so the use command carries pack index 213 - 211 = 2. The
  // press on 204 before it adds no entry.
  EXPECT_EQ(client.all, (std::vector<Message>{{49, {2}}})) << "equipment outside the shop does nothing";
  client.all.clear();

  hand.held = loose(kGem);
  press(inventory, 204, 3);
  EXPECT_EQ(client.all, (std::vector<Message>{{64, {sword, hand.held}}}));
  client.all.clear();
  // The recorder does not take the gem out of the hand, so the test empties it before trying the
  // sales.
  hand.held = -1;

  m.pushScreen(kShopScreenId);
  // Identify mode is on for the first sale, and that press must both end the mode and still sell
  // the sword.
  hand.identify = true;
  press(inventory, 204, 3);
  press(inventory, 213, 3);
  press(inventory, 215, 3);  // empty
  EXPECT_EQ(client.all, (std::vector<Message>{{106, {kPlayerId, sword}}, {106, {kPlayerId, potion}}}));
  EXPECT_FALSE(hand.identify);
}

TEST_F(Panel, TheNoDropMarkerFollowsTheSlotUnderTheHeldItem) {
  hand.held = loose(kSword);
  run(u"doDisplayInventory()");
  CharacterPanel& inventory = view(kInventoryScreen);
  struct Case {
    const char* where;
    uint16_t control;  // 0: off every slot
    bool marker;
  } cases[] = {{"over the helm slot", 199, true}, {"over the weapon slot", 204, false}, {"off every slot", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The marker starts as the opposite of what is expected, so a row passes only if update()
    // really wrote it.
    flags.setNoDropMarker(!c.marker);
    const ControlPoint at = c.control ? centre(inventory, c.control) : ControlPoint{700, 480};
    // No mouse event is sent. update() has to read the cursor position itself, so the marker
    // follows the pointer even between events.
    platform::win().setCursorPos(at.x, at.y);
    inventory.update();
    EXPECT_EQ(flags.noDropMarker(), c.marker);
  }
  hand.held = -1;
  flags.setNoDropMarker(true);
  inventory.update();
  EXPECT_TRUE(flags.noDropMarker()) << "nothing held: left as it was";
}

TEST_F(Panel, TheItemTooltipCarriesTheMerchantsOfferWhileTheShopIsOpen) {
  addPricedType();
  const int32_t sword = item(6, kSword, kPricedType);
  // Percent signs would be taken as conversions if the text passed through a printf-style format.
  // The version with the offer must still begin with exactly the plain text.
  units::gUnitTable().unitAt(sword)->displayName = u"100% %s %n";
  run(u"doDisplayInventory()");
  CharacterPanel& inventory = view(kInventoryScreen);
  inventory.update();
  const std::u16string plain = inventoryTooltipText(inventory, 204, false);
  ASSERT_FALSE(plain.empty());
  const std::u16string offer = inventoryTooltipText(inventory, 204, true);
  EXPECT_EQ(offer.substr(0, plain.size()), plain);
  const std::u16string line = offer.substr(plain.size());
  // 45 % of 10 is 4.5, and the offer is cut to 4, not rounded up.
  EXPECT_EQ(line, u"\n<color:1,1,0>Price : 4 gold</color>") << "45 % of 10" << std::string(line.begin(), line.end());
  units::gUnitTable().unitAt(sword)->spawn.unitTypeId = 5;  // no record: no price
  // Reuses the length of the earlier plain text, which works only as long as the item type does
  // not change that part of the tooltip.
  EXPECT_EQ(inventoryTooltipText(inventory, 204, true).substr(plain.size()), u"\nCannot be sold");
}

// Adds a merchant's cabinet as unit 5. The shop screen is a global object that reaches its stock
// through merchantId, so SetUp assigns the id each time and a test may set it to -1 without
// affecting the next.
struct Shop : Panel {
  units::TradeCabinetUnit* cabinet = nullptr;
  ShopScreen* shop = nullptr;

  void SetUp() override {
    Panel::SetUp();
    cabinet = new units::TradeCabinetUnit(5, 50, 1);
    units::gUnitTable().storeUnit(5, cabinet);
    shop = &gShopScreen();
    shop->merchantId = 5;
  }
  // Puts a sword on sale and returns its id. Entries are shown in the order they are added: the
  // first call fills control 1, the second control 2.
  int32_t stock(uint32_t price) {
    const int32_t id = loose(kSword);
    core::appendToArray(cabinet->stock, units::StockEntry{price, id});
    return id;
  }
  void openShop() {
    run(u"doDisplayInventory()");
    m.pushScreen(kShopScreenId);
  }
};

TEST_F(Shop, BuysWhatTheGoldPaysForAndNothingDearer) {
  const int32_t cheap = stock(100);
  const int32_t dear = stock(101);
  // Exactly the price of the first item and one less than the second, so the limit is tested on
  // both sides. The recorder takes no gold, so the second press is judged against 100 as well.
  player->gold = 100;
  openShop();
  EXPECT_TRUE(press(*shop, 1));
  EXPECT_TRUE(press(*shop, 2));
  EXPECT_TRUE(press(*shop, 3)) << "an empty slot";
  EXPECT_EQ(client.all, (std::vector<Message>{{107, {kPlayerId, cheap, 100}}}));
  EXPECT_NE(cheap, dear);
}

TEST_F(Shop, ShowsTheFirst42EntriesAndEmptiesForUnknownUnits) {
  std::vector<int32_t> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(stock(10));
  // Index 4 is shown in control 5. The price lookup goes by the id in the stock entry and needs no
  // unit, while the slot and its tooltip do.
  cabinet->stock.items[4].itemId = 9999;  // names no unit
  openShop();
  EXPECT_EQ(asPicture(shop->findControl(1))->unit, ids[0]);
  EXPECT_EQ(asPicture(shop->findControl(5))->unit, -1);
  EXPECT_EQ(asPicture(shop->findControl(42))->unit, ids[41]);
  EXPECT_EQ(shop->shopPrice(9999), 10u) << "the stock keeps it; only the slot is empty";
  EXPECT_EQ(shop->stockTooltipText(5, 100), u"");
  shop->merchantId = -1;
  // Changing merchantId does not touch the slots by itself; they are filled again here.
  shop->refreshShopSlots();
  EXPECT_EQ(asPicture(shop->findControl(1))->unit, -1) << "no cabinet: all empty";
  EXPECT_EQ(shop->shopPrice(ids[0]), 0u);
}

TEST_F(Shop, ASaleIsStockedAtTheCabinetsPriceAndARefusedOneStaysOut) {
  addPricedType();
  openShop();
  const int32_t sword = loose(kSword, kPricedType);
  units::gUnitTable().unitAt(sword)->spawn.identified = 0;
  const uint32_t paid = shop->addItemToShopStock(sword);
  // 45 % of 8 is 3.6, cut to 3. The item is priced before it is identified, so the stock keeps 8
  // although the same sword would be worth 10 once identified.
  EXPECT_EQ(paid, 3u) << "45 % of the unidentified 8";
  EXPECT_EQ(shop->shopPrice(sword), 8u) << "priced as it came in";
  EXPECT_TRUE(units::gUnitTable().unitAt(sword)->spawn.identified);
  EXPECT_EQ(asPicture(shop->findControl(1))->unit, sword);
  EXPECT_TRUE(shop->removeItemFromShopStock(sword));
  EXPECT_FALSE(shop->removeItemFromShopStock(sword));
  // Adding and removing both refresh the slots themselves, as the test never calls
  // refreshShopSlots here.
  EXPECT_EQ(asPicture(shop->findControl(1))->unit, -1);

  shop->merchantId = -1;  // nobody buys
  const int32_t helm = loose(kHelm);
  units::gUnitTable().unitAt(helm)->spawn.identified = 0;
  EXPECT_EQ(shop->addItemToShopStock(helm), 0u);
  EXPECT_TRUE(units::gUnitTable().unitAt(helm)->spawn.identified) << "identified though refused";
}

TEST_F(Shop, AHeldItemDroppedOnTheShopIsOffered) {
  openShop();
  hand.held = loose(kSword);
  EXPECT_TRUE(press(*shop, 10));
  // The command has no words: the shop does not name the held item in it.
  EXPECT_EQ(client.all, (std::vector<Message>{{78, {}}}));
}

TEST_F(Shop, TheStockTooltipPriceIsYellowWhenAffordableAndRedWhenNot) {
  stock(50);
  openShop();
  // The second argument is the gold at hand. A price equal to it still counts as affordable, so 50
  // gives yellow and 49 red.
  const std::u16string yellow = shop->stockTooltipText(1, 50);
  const std::u16string red = shop->stockTooltipText(1, 49);
  EXPECT_NE(yellow.find(u"\n<color:1,1,0>Price : 50 gold</color>"), std::u16string::npos);
  EXPECT_NE(red.find(u"\n<color:1,0,0>Price : 50 gold</color>"), std::u16string::npos);
}

TEST_F(Shop, EscapeClosesBothAndMovementReturnsOnClose) {
  openShop();
  EXPECT_FALSE(flags.movementAllowed());
  EXPECT_TRUE(shop->onKey(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  // The shop is gone at once, while the inventory is only starting to close and so is checked by
  // its state.
  EXPECT_FALSE(m.isScreenOpen(kShopScreenId));
  EXPECT_EQ(view(kInventoryScreen).state, kScreenClosing);
  EXPECT_TRUE(flags.movementAllowed());
  // Closing forgets the merchant, so an id has to be set again before the shop can show any stock.
  EXPECT_EQ(shop->merchantId, -1);
}

}  // namespace

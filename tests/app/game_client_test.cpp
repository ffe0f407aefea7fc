// The game client's own operations: pause, slots, requests, selection, the
// item on the cursor, starting items and the player's set-up.
#include "app/game_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/save_game.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/app/app_world.h"
#include "tests/support/child_process.h"
#include "ui/character_panel.h"
#include "ui/message_list.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/drawing/room_view.h"
#include "world/seams/world_seams.h"

using app::GameClient;
using app_test::AppWorld;

namespace {

// The base world is built first, then the units, then the client, and they go in reverse order, so
// the client is gone before the world it works in. Units 0 to 3 exist in each test; ids such as 9,
// 50, 77 and 99 name no unit until a test adds one.
struct ClientWorld : AppWorld {
  app_test::TableUnits units;
  GameClient client;  // constructed after the world: the clock it stops is the test's

  ClientWorld() {
    for (int i = 0; i < 4; ++i) app_test::TableUnits::make(i);
    // Whatever building the world, the client and the four units recorded is dropped here, which
    // lets the tests compare the whole trace with an exact list of calls.
    trace.clear();
  }
};

std::u16string repeated(char16_t c, size_t n) { return std::u16string(n, c); }

}  // namespace

TEST(GameClient, StartsPausedWithItsInitialValues) {
  AppWorld world;
  // The clock is given its frequency before the client exists, because the client's constructor is
  // what stops it.
  app::queryTimerFrequency(app::gGameClock());
  GameClient c;
  EXPECT_EQ(c.paused, 1);
  EXPECT_EQ(app::gGameClock().stopped, 1) << "game time stands still until the loop starts";
  EXPECT_EQ(c.inStartup, 1);
  EXPECT_EQ(c.active, 0);
  EXPECT_EQ(c.playerControl, 1);
  EXPECT_FLOAT_EQ(c.cameraDistance, 60.0f);
  EXPECT_EQ(c.playerClass, -1);
  EXPECT_EQ(c.resumeLevel, 1);
  for (int32_t id : c.playerUnits) EXPECT_EQ(id, -1);
  EXPECT_EQ(c.levelMoveArgument, -1);
  EXPECT_EQ(c.roomChangePortal, -1);
  EXPECT_EQ(c.noDropCursorTexture, -1);
  EXPECT_EQ(c.selectedUnitObject, nullptr);
}

// The counter runs at 1000 ticks a second. The game clock gets the 1000 before the pause and the
// 500 after it, so 1.5 s; the real-time clock gets 1000 + 3000 + 3000 + 500, so 7.5 s.
TEST(GameClient, PauseStopsOnlyTheGameClock) {
  AppWorld world;
  app::queryTimerFrequency(app::gGameClock());
  app::queryTimerFrequency(app::gRealTimeClock());
  app::restartClock(app::gGameClock());
  app::restartClock(app::gRealTimeClock());
  GameClient c;
  c.setPaused(false);
  world.system.counter += 1000;
  c.setPaused(true);
  world.system.counter += 3000;
  // If the second stop moved the stopping point, the 3000 ticks between the two calls would count
  // as played and the game clock would read 4.5 instead of 1.5.
  c.setPaused(true);  // twice: the first stop counts
  world.system.counter += 3000;
  c.setPaused(false);
  world.system.counter += 500;
  EXPECT_FLOAT_EQ(app::readClockTime(app::gGameClock()), 1.5f) << "six seconds paused are not game time";
  EXPECT_FLOAT_EQ(app::readClockTime(app::gRealTimeClock()), 7.5f);
  EXPECT_EQ(c.paused, 0);
  // Resuming a clock that already runs must not shift it either, so the reading stays at 1.5.
  c.setPaused(false);
  EXPECT_FLOAT_EQ(app::readClockTime(app::gGameClock()), 1.5f);
}

TEST(GameClient, PlayerSlotsAndForgettingUnits) {
  ClientWorld w;
  // Ten ids are offered to eight slots: 10 to 17 fill them in order, while 18 and 19 find no slot
  // holding -1 and are dropped without disturbing the others.
  for (int32_t id = 10; id < 20; ++id) w.client.addPlayerUnitSlot(id);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w.client.playerUnits[i], 10 + i) << "full slots change nothing";
  // A slot is free when it holds -1. Opening a gap in the middle shows that the search starts at
  // the front and fills gaps.
  w.client.playerUnits[3] = -1;
  w.client.addPlayerUnitSlot(42);
  EXPECT_EQ(w.client.playerUnits[3], 42) << "the first free slot";

  // Two of the four references hold 7, so a single call has to clear both and leave the 3 and the
  // 5 alone. Each reference is compared for itself; a match in one does not end the work.
  w.client.selectedUnit = 7;
  w.client.pendingItem = 3;
  w.client.hoverUnit = 7;
  w.client.highlightUnit = 5;
  w.client.forgetUnitReferences(7);
  EXPECT_EQ(w.client.selectedUnit, -1);
  EXPECT_EQ(w.client.pendingItem, 3);
  EXPECT_EQ(w.client.hoverUnit, -1);
  EXPECT_EQ(w.client.highlightUnit, 5);
  w.client.forgetUnitReferences(3);
  w.client.forgetUnitReferences(5);
  EXPECT_EQ(w.client.pendingItem, -1);
  EXPECT_EQ(w.client.highlightUnit, -1);
  // The conditional form clears the selection only when the given id is the selected one, so news
  // about unit 1 leaves unit 2 selected.
  w.client.selectedUnit = 2;
  w.client.clearSelectedUnitIf(1);
  EXPECT_EQ(w.client.selectedUnit, 2);
  w.client.clearSelectedUnitIf(2);
  EXPECT_EQ(w.client.selectedUnit, -1);
}

TEST(GameClient, TextsAreCutToTheirFields) {
  ClientWorld w;
  // Of 200 characters 127 are kept, and of 300 characters 259. The checks build a string from the
  // bare field, which reads up to the terminating zero, so they also show that a cut text is still
  // terminated.
  w.client.requestLocaleSwitch(repeated(u'x', 200).c_str());
  EXPECT_EQ(w.client.localeSwitchRequested, 1);
  EXPECT_EQ(std::u16string(w.client.localeSwitchName), repeated(u'x', 127));
  w.client.setPlayerClassAndName(app::kWizardClass, repeated(u'n', 300).c_str());
  EXPECT_EQ(w.client.playerClass, app::kWizardClass);
  EXPECT_EQ(std::u16string(w.client.playerName), repeated(u'n', 259));
  w.client.setResumeSave(repeated(u's', 300).c_str(), 12);
  EXPECT_EQ(w.client.resumeSaveSet, 1);
  EXPECT_EQ(w.client.resumeLevel, 12);
  EXPECT_EQ(std::u16string(w.client.resumeSaveName), repeated(u's', 259));
  // An empty name takes the resume save away as a whole: the flag goes to 0 and the level to 1,
  // and the 30 passed with it is ignored.
  w.client.setResumeSave(u"", 30);
  EXPECT_EQ(w.client.resumeSaveSet, 0);
  EXPECT_EQ(w.client.resumeLevel, 1);
  EXPECT_EQ(w.client.resumeSaveName[0], 0);
  // A real save is set first so that the null name has something to clear; null then acts like the
  // empty name and its level 9 is ignored.
  w.client.setResumeSave(u"Anna", 4);
  w.client.setResumeSave(nullptr, 9);
  EXPECT_EQ(w.client.resumeSaveSet, 0);
  EXPECT_EQ(w.client.resumeLevel, 1);

  // A request only raises its flag and stores its arguments in the client. The values are still
  // there unchanged afterwards, as nothing here runs the loop that would act on them.
  w.client.requestLevelMove(3, 11);
  EXPECT_EQ(w.client.levelMoveRequested, 1);
  EXPECT_EQ(w.client.levelMoveKind, 3);
  EXPECT_EQ(w.client.levelMoveArgument, 11);
  w.client.requestRoomChange(1, 2, -1);
  EXPECT_EQ(w.client.roomChangeRequested, 1);
  EXPECT_EQ(w.client.roomChangeFrom, 1);
  EXPECT_EQ(w.client.roomChangeTo, 2);
  EXPECT_EQ(w.client.roomChangePortal, -1);
}

TEST(GameClient, SelectionMarksOneUnit) {
  ClientWorld w;
  // Selecting keeps three things in step: the id, the pointer to the unit and the mark on the
  // unit. The old unit must lose its mark before the pointer to it is replaced, or two units would
  // stay marked.
  w.client.selectUnit(1);
  EXPECT_TRUE(w.units[1].selectedMark);
  EXPECT_EQ(w.client.selectedUnitObject, &w.units[1]);
  w.client.selectUnit(2);
  EXPECT_FALSE(w.units[1].selectedMark);
  EXPECT_TRUE(w.units[2].selectedMark);
  // The id is kept as given even though it finds no unit, but the pointer becomes null. Code that
  // follows the selection has to test the pointer, not just compare the id with -1.
  w.client.selectUnit(99);  // names no unit
  EXPECT_FALSE(w.units[2].selectedMark);
  EXPECT_EQ(w.client.selectedUnit, 99);
  EXPECT_EQ(w.client.selectedUnitObject, nullptr);

  w.client.hoverUnit = 3;
  w.client.selectHoverUnit();
  EXPECT_FALSE(w.units[3].selectedMark) << "only while the loop runs";
  w.client.active = 1;
  w.client.selectHoverUnit();
  EXPECT_TRUE(w.units[3].selectedMark);
  EXPECT_EQ(w.client.selectedUnit, 3);
  // With nothing under the cursor the same call deselects: unit 3 loses its mark and the id
  // returns to -1.
  w.client.hoverUnit = -1;
  w.client.selectHoverUnit();
  EXPECT_FALSE(w.units[3].selectedMark);
  EXPECT_EQ(w.client.selectedUnit, -1);

  // The id is written directly here, as releasing works from the id. Of the three calls the first
  // releases unit 2 and resets the id, the second finds -1, and the third finds 50, which is in no
  // table, so it only resets the id.
  w.client.selectedUnit = 2;
  w.client.releaseSelectedUnit();
  EXPECT_EQ(w.client.selectedUnit, -1);
  w.client.releaseSelectedUnit();
  w.client.selectedUnit = 50;
  w.client.releaseSelectedUnit();
  EXPECT_EQ(w.trace, std::vector<std::string>{"releaseUnit 2"}) << "released once, and only units that exist";
  EXPECT_EQ(w.client.selectedUnit, -1);
}

TEST(GameClient, StartingItemsByClass) {
  // These are the recorded values that follow the unit and the item type in a plain request. The
  // warrior's item 99 differs from them in the third value, 172.
  const std::string plain = " (0 -1 -1 -1 -1 -1 -1 -1)";
  const std::vector<std::string> rest = {"requestItemForUnit 1 71" + plain, "requestItemForUnit 1 73" + plain,
                                         "requestItemForUnit 1 72" + plain};
  // The last two cases carry types that are neither warrior nor wizard; both get the warrior's
  // item, and box says that a message must report the fallback.
  struct Case {
    int32_t unitType;
    std::string classItem;
    bool box;
  } cases[] = {{app::kWarriorClass, "requestItemForUnit 1 99 (0 -1 172 -1 -1 -1 -1 -1)", false},
               {app::kWizardClass, "requestItemForUnit 1 98" + plain, false},
               {138, "requestItemForUnit 1 99 (0 -1 172 -1 -1 -1 -1 -1)", true},
               {-1, "requestItemForUnit 1 99 (0 -1 172 -1 -1 -1 -1 -1)", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitType);
    ClientWorld w;
    // Some gold is put in first, so that the 0 checked below shows a reset and not just the
    // starting value.
    w.units[1].gold = 40;
    w.client.playerUnits[0] = 1;
    EXPECT_TRUE(w.client.giveStartingItems(c.unitType));
    // The whole trace is compared, so the order counts: the inventory is emptied first, as doing
    // it later would throw away the new items, then come the class item and the items 71, 73 and
    // 72.
    std::vector<std::string> expected = {"clearInventory 1", c.classItem};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(w.trace, expected);
    EXPECT_EQ(w.units[1].gold, 0u);
    EXPECT_EQ(w.boxTexts(),
              c.box ? std::vector<std::string>{"invalid class - defaulting to warrior"} : std::vector<std::string>{});
  }
  ClientWorld none;
  // Slot 0 is filled, but unit 9 is not in the table. The call must look the unit up before it
  // acts, and here it returns false without recording anything.
  none.client.playerUnits[0] = 9;
  EXPECT_FALSE(none.client.giveStartingItems(app::kWarriorClass));
  EXPECT_TRUE(none.trace.empty());
}

TEST(GameClient, SettingUpThePlayerUnit) {
  {
    SCOPED_TRACE("a new character");
    ClientWorld w;
    w.client.playerUnits[0] = 2;
    // The adventure's text goes into the quest log panel, which has to exist before the player is
    // set up. The trace is cleared after this, so its first entry below comes from the set-up.
    ASSERT_TRUE(ui::gScreenManager().createScreens());
    w.trace.clear();
    w.client.setPlayerClassAndName(app::kWizardClass, u"Mira");
    auto& map = world::gWorldMapData();
    auto site = std::make_unique<world::WorldSite>();
    site->placeName = u"The Deep";
    site->locationText = u"Location : A dungeon";
    site->storyText = u"Go down.";
    site->goalText = u"A ring";
    map.sites.push_back(std::move(site));
    map.chosenSite = 0;
    w.client.setUpPlayerUnit();
    EXPECT_EQ(w.units[2].displayName, u"Mira");
    ASSERT_FALSE(w.trace.empty());
    EXPECT_EQ(w.trace.front(), "clearInventory 2");
    // The single page joins the place name, the story and the goal, the last wrapped in the reward
    // line. The location text is set on the site too but does not appear on the page.
    const ui::CharacterPanel* questLog = ui::characterPanel(ui::kQuestLogScreen);
    ASSERT_EQ(questLog->questPages.size(), 1u);
    EXPECT_EQ(questLog->questPages[0]->text,
              u"The Deep\nGo down.\n<color:1,1,0>Reward : A ring hidden in a magical chest</color>");
    ui::gScreenManager().destroyScreens();
  }
  {
    SCOPED_TRACE("a resumed save");
    ClientWorld w;
    w.client.playerUnits[0] = 2;
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    // A save of a level-4 wizard named Anna, written by the game's own writer.
    units::Unit& unit = w.units[2];
    unit.spawn.unitTypeId = 137;
    unit.spawn.level = 4;
    unit.setUnitDisplayName(u"Anna");
    ASSERT_TRUE(app::saveGame(u"Anna", &unit));
    // The unit is put back to another type, level 1 and no name after saving, so that the values
    // checked below can only have come from the file.
    unit.spawn.unitTypeId = 136;
    unit.spawn.level = 1;
    unit.displayName.clear();
    w.trace.clear();
    // The level 7 given here differs from the 4 in the file on purpose: the unit ends at 4, so the
    // file decides. The resume save is used up by the set-up and is back to its cleared state
    // afterwards.
    w.client.setResumeSave(u"Anna", 7);
    w.client.setUpPlayerUnit();
    EXPECT_EQ(unit.displayName, u"Anna") << "the save is read";
    EXPECT_EQ(unit.spawn.unitTypeId, 137);
    EXPECT_EQ(unit.spawn.level, 4);
    EXPECT_TRUE(std::none_of(w.trace.begin(), w.trace.end(), [](const std::string& t) {
      return t.rfind("addJournalEntry", 0) == 0;
    })) << "no adventure chosen";
    EXPECT_TRUE(w.boxTexts().empty());
    EXPECT_EQ(w.client.resumeSaveSet, 0);
    EXPECT_EQ(w.client.resumeLevel, 1);
  }
  {
    SCOPED_TRACE("saving the current game");
    ClientWorld w;
    w.client.saveCurrentGame();
    EXPECT_TRUE(w.trace.empty()) << "no player unit";
    w.client.playerUnits[0] = 3;
    w.units[3].displayName = u"Bruno";
    w.units[3].flags.selectable = 1;  // the save is named by the player's shown name
    w.units[3].spawn.level = 6;
    w.units[3].spawn.unitTypeId = 138;
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    w.client.saveCurrentGame();
    EXPECT_TRUE(core::gGameFileSystem().savedGameExists(u"Bruno"));
    // Searching backwards from position 0 can match only at the very start, so this compares the
    // file's first lines. The name is stored as character codes, 66 114 117 110 111 for Bruno, and
    // type 138 is written as Rogue.
    EXPECT_EQ(testing_support::readWholeFile(w.userFolder + "Bruno.velmorrow")
                  .rfind("version=2\nplayerName=<66,114,117,110,111,>\nplayerClass=Rogue\nlevelBase=6\n", 0),
              0u);
    // A finished save also becomes the one to resume with, taking its name and level 6 from the
    // player unit.
    EXPECT_EQ(w.client.resumeSaveSet, 1);
    EXPECT_EQ(w.client.resumeLevel, 6);
    EXPECT_EQ(std::u16string(w.client.resumeSaveName), u"Bruno");
  }
}

TEST(GameClient, TakingAndSellingTheItemOnTheCursor) {
  ClientWorld w;
  auto instance = std::make_unique<world::DungeonInstance>();
  // Unit 2 is listed twice, by the dungeon and by its room. Taking it on the cursor has to remove
  // it from both lists, or one of them would still place it in the world.
  instance->unitIds = {0, 1, 2};
  instance->storeRoom(new world::Room(-1, 5));
  instance->rooms[5]->unitIds = {1, 2};
  // The registry receives the instance through release(), so a plain pointer is kept for the
  // checks; storing it returns the index that is made current.
  world::DungeonInstance* current = instance.get();
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
  // Room, holder and position all get values other than the ones they are reset to, so each reset
  // can be seen on its own.
  w.units[2].spawn.roomIndex = 5;
  w.units[2].spawn.holderId = 1;
  w.units[2].spawn.position.x = 4.0f;
  w.client.identifyCursor = 1;
  w.client.takeItemOnCursor(2);
  EXPECT_EQ(w.client.pendingItem, 2);
  EXPECT_EQ(w.units[2].spawn.holderId, -1);
  EXPECT_EQ(w.units[2].spawn.roomIndex, -1);
  EXPECT_EQ(w.units[2].spawn.position.x, 0.0f) << "out of the world at the origin";
  EXPECT_EQ(current->unitIds, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(current->rooms[5]->unitIds, std::vector<int32_t>{1});
  EXPECT_EQ(w.client.identifyCursor, 0);
  w.client.takeItemOnCursor(77);
  EXPECT_EQ(w.client.pendingItem, 2) << "an id that names no unit changes nothing";

  w.client.playerUnits[0] = 0;
  w.units[0].flags.hasInventory = 1;  // gold is kept only by units with an inventory
  w.client.sellPendingItem();
  EXPECT_EQ(w.client.pendingItem, 2) << "no merchant behind the shop";
  app_test::TableUnits::make(9, new units::TradeCabinetUnit(9, 50, 1));
  ui::gShopScreen().merchantId = 9;
  // A sword type: 10 gold and 3 a level above 1, of which the cabinet pays 45 %.
  auto* swordType = new database::UnitTypeRecord;
  swordType->baseunittype = database::UnitKind::kSword;
  // The record has to sit at index 400, because the unit's type id is used to look it up when its
  // price is worked out.
  core::setPtrArrayAt(database::gDatabase().unitTypes, 400u, swordType);
  w.units[2].spawn.unitTypeId = 400;
  w.units[2].spawn.level = 5;
  w.client.sellPendingItem();
  EXPECT_EQ(w.client.pendingItem, -1);
  // At level 5 the sword is worth 10 + 3 x 4 = 22. The cabinet pays 45 % of that, 9.9, and the
  // fraction is dropped, which leaves 9.
  EXPECT_EQ(w.units[0].gold, 9u) << "0.45 x 22";
  ui::gShopScreen().merchantId = -1;
  w.trace.clear();
  w.client.sellPendingItem();
  EXPECT_TRUE(w.trace.empty()) << "nothing pending";
  database::gDatabase().freeDatabase();
}

TEST(GameClient, PreenModeKeepsTheShadowSetting) {
  // Turning the mode on sets the key to 0, and turning it off sets it to 1 if there were shadows
  // before and to 0 if not. What is remembered is whether there were passes, not how many: 3 comes
  // back as 1.
  struct Case {
    int32_t shadows;
    int32_t during, after;
  } cases[] = {{1, 0, 1}, {3, 0, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadows);
    ClientWorld w;
    auto& config = core::gConfig();
    config.setConfigInt(cfg::kMaxShadowPasses, c.shadows);
    w.client.preenAngle = 1.0f;
    w.client.setPreenMode(true);
    EXPECT_EQ(config.getConfigInt(cfg::kMaxShadowPasses), c.during);
    EXPECT_EQ(w.client.preenMode, 1);
    EXPECT_EQ(w.client.preenAngle, 0.0f);
    // The 2 stands for a change made while the mode is on. The second call must leave it, and must
    // not remember it either: in the third case switching off still gives 0.
    config.setConfigInt(cfg::kMaxShadowPasses, 2);
    w.client.setPreenMode(true);  // already on: no key changes
    EXPECT_EQ(config.getConfigInt(cfg::kMaxShadowPasses), 2);
    w.client.setPreenMode(false);
    EXPECT_EQ(config.getConfigInt(cfg::kMaxShadowPasses), c.after);
    // Switching off a mode that is already off must not restore anything, so the 5 stays.
    config.setConfigInt(cfg::kMaxShadowPasses, 5);
    w.client.setPreenMode(false);
    EXPECT_EQ(config.getConfigInt(cfg::kMaxShadowPasses), 5);
  }
}

// Keeps every full creation request the unit table sends.
struct RecordingUnitSlots : flow::LocalClient {
  // The records are copied, so they can be checked after the units have changed and the database
  // has been emptied.
  std::vector<units::CreationRecord> full;
  int32_t sendCreateRequestFull(const units::CreationRecord& values) override {
    full.push_back(values);
    return 1;
  }
};

TEST(GameClient, MovingUnitsAsksTheServer) {
  ClientWorld w;
  RecordingUnitSlots slots;
  // The unit table is given the address of a local object. It is set back to null before the test
  // ends, as slots is destroyed earlier than the world.
  units::setUnitClientSlots(&slots);
  for (int32_t type : {0, 40}) {
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), new database::UnitTypeRecord);
  }
  w.units[1].spawn.unitTypeId = 40;
  w.units[1].spawn.dungeonIndex = 0;
  w.units[1].spawn.roomIndex = 3;
  w.units[1].spawn.scale = {2.0f, 2.0f, 2.0f};
  w.units[2].spawn.unitTypeId = 0;
  const float position[3] = {1, 2, 3}, orientation[3] = {0, 1, 0};
  w.client.moveSelectedUnit(position, orientation);
  EXPECT_TRUE(slots.full.empty()) << "nothing selected";
  w.client.selectedUnit = 1;
  w.client.moveSelectedUnit(position, orientation);
  // Without a room the copy is sent with settle 0, where the unit in room 3 gets 1. The request
  // for unit 9 finds no unit and sends nothing, so two records are expected.
  w.units[2].spawn.roomIndex = -1;
  w.client.requestUnitMove(position, orientation, 2);
  w.client.requestUnitMove(position, orientation, 9);
  database::gDatabase().freeDatabase();
  units::setUnitClientSlots(nullptr);

  // A copy of the unit, at the new place, made from it as its holder.
  ASSERT_EQ(slots.full.size(), 2u);
  struct Expected {
    int32_t type, dungeon, room, settle;
    float scale;
    int32_t holder;
  } expected[] = {{40, 0, 3, 1, 2.0f, 1}, {0, -1, -1, 0, 1.0f, 2}};
  for (size_t i = 0; i < 2; ++i) {
    const units::CreationRecord& r = slots.full[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.spawn.unitTypeId, e.type);
    EXPECT_EQ(r.spawn.dungeonIndex, e.dungeon);
    EXPECT_EQ(r.spawn.roomIndex, e.room);
    EXPECT_EQ(r.spawn.settle, e.settle);
    // Position and rotation come from the arguments, while type, dungeon, room and scale come from
    // the unit being moved. The holder is that unit's own id, 1 and then 2.
    EXPECT_EQ(r.spawn.position.z, 3.0f);
    EXPECT_EQ(r.spawn.rotation.y, 1.0f);
    EXPECT_EQ(r.spawn.scale.x, e.scale);
    EXPECT_EQ(r.spawn.holderId, e.holder);
    EXPECT_EQ(r.extension.reason, units::kReasonCopy);
  }
}

struct RecordingRoomUnitSlots : flow::LocalClient {
  struct Request {
    int32_t baseKind, type, dungeon, room, noUpdate;
    std::vector<float> link;
    int32_t linkRoom, linkPortal;
  };
  std::vector<Request> requests;
  int32_t sendCreateRequest(int32_t baseKind, int32_t unitTypeId, int32_t dungeonIndex, int32_t roomIndex,
                            uint8_t noUpdate, const float link[6], int32_t linkRoomId, int32_t linkPortalId) override {
    // The six floats behind link are copied into a vector, so the request does not depend on the
    // caller's array once the call has returned.
    requests.push_back(
        {baseKind, unitTypeId, dungeonIndex, roomIndex, noUpdate, {link, link + 6}, linkRoomId, linkPortalId});
    return 1;
  }
};

TEST(GameClient, TheWorldsRoomUnitRequestGoesToTheUnitTable) {
  ClientWorld w;
  RecordingRoomUnitSlots slots;
  units::setUnitClientSlots(&slots);
  auto* type = new database::UnitTypeRecord;
  // The room asks by type 412 alone. The base kind 30 in the sent request has to be looked up in
  // this type record on the way.
  type->baseunittype = static_cast<database::UnitKind>(30);
  core::setPtrArrayAt(database::gDatabase().unitTypes, 412u, type);
  world::worldSeams().requestCreateRoomUnit(412, 7, 1, {{1, 2, 3}, {4, 5, 6}}, 8, 9);
  database::gDatabase().freeDatabase();
  units::setUnitClientSlots(nullptr);
  ASSERT_EQ(slots.requests.size(), 1u);
  const RecordingRoomUnitSlots::Request& r = slots.requests[0];
  EXPECT_EQ(r.baseKind, 30);
  EXPECT_EQ(r.type, 412);
  EXPECT_EQ(r.room, 7);
  EXPECT_EQ(r.noUpdate, 1);
  EXPECT_EQ(r.link, (std::vector<float>{1, 2, 3, 4, 5, 6})) << "the box's minimum, then its maximum";
  EXPECT_EQ(r.linkRoom, 8);
  EXPECT_EQ(r.linkPortal, 9);
}

TEST(GameClient, FrontEndScreensSessionAndTextures) {
  // Each screen gets a world of its own, so a screen opened in an earlier round cannot decide the
  // answer.
  for (int32_t screen : {0, 1, 2, 7, 8, 9, 10}) {
    ClientWorld w;
    ui::gScreenManager().createScreens();
    ui::gScreenManager().pushScreen(screen);
    EXPECT_TRUE(w.client.isFrontEndScreenOpen()) << screen;
  }
  for (int32_t screen : {3, 4, 5, 11, 31}) {
    ClientWorld w;
    ui::gScreenManager().createScreens();
    ui::gScreenManager().pushScreen(screen);
    EXPECT_FALSE(w.client.isFrontEndScreenOpen()) << screen;
  }

  ClientWorld w;
  w.client.pumpSessionMessages();
  EXPECT_TRUE(w.trace.empty()) << "no game, no session";
  // The pump answers the server's queue and applies the answers: a release
  // sent before it is queued for deletion after it.
  flow::LocalClient client;
  flow::LocalServer server;
  flow::gLocalClient = &client;
  flow::gLocalServer = &server;
  app_test::TableUnits::make(4);
  // The command waits in the server's queue, so nothing is pending yet. The pump lets the server
  // answer and the client apply the answer, which leaves both queues empty and unit 4 pending.
  client.sendPairCommand(102, 0, 4);
  EXPECT_EQ(units::gUnitTable().pending.count, 0u);
  w.client.pumpSessionMessages();
  EXPECT_EQ(server.queue().count, 0u);
  EXPECT_EQ(client.received().count, 0u);
  ASSERT_EQ(units::gUnitTable().pending.count, 1u);
  EXPECT_EQ(units::gUnitTable().pending.items[0], 4);

  w.trace.clear();
  w.client.noDropCursorTexture = 4;
  w.client.releaseClientTextures();
  // The first call releases texture 4 and resets the id to -1; the second finds -1 and must not
  // release it again.
  w.client.releaseClientTextures();
  EXPECT_EQ(w.trace, std::vector<std::string>{"releaseTexture 4"});
  EXPECT_EQ(w.client.noDropCursorTexture, -1);
}

TEST(GameClient, APausedGameKeepsItsRoomsViewTimes) {
  AppWorld world;
  GameClient c;
  world::DungeonInstance instance;
  world::Room room;
  c.frameDelta = 0.5f;
  // The same room goes through all three steps: paused it stays at 7.0, running it loses the
  // frame's 0.5, and paused again it stays at 6.5. The view is not handed the client, yet follows
  // its pause flag and frame time.
  struct Case {
    uint8_t paused;
    float viewTime;
  } cases[] = {{1, 7.0f}, {0, 6.5f}, {1, 6.5f}};
  for (const Case& k : cases) {
    c.paused = k.paused;
    world::gatherRoomView(instance, room, -1, {}, false, false);
    EXPECT_FLOAT_EQ(room.viewTime, k.viewTime) << int(k.paused);
  }
}

// The client's message processor reaches this client through the seams it installs.
TEST(GameClient, AnswersOfTheMessageProcessorReachTheClient) {
  ClientWorld w;
  flow::LocalClient local;
  // Builds one message of 28 bytes with the type at byte 0, the two numbers at bytes 16 and 20 and
  // zeros elsewhere, then has it processed at once, so its effect can be checked on the next line.
  auto deliver = [&](uint8_t type, int32_t a, int32_t b) {
    uint8_t bytes[28] = {type, 0, 28};
    std::memcpy(bytes + 16, &a, 4);
    std::memcpy(bytes + 20, &b, 4);
    local.receiveMessage(bytes);
    local.processClientMessages();
  };
  w.client.playerUnits[0] = 0;
  deliver(37, 0, 0);
  EXPECT_EQ(w.client.paused, 0);
  deliver(37, 1, 0);
  EXPECT_EQ(w.client.paused, 1);
  deliver(61, 2, 0);
  EXPECT_EQ(w.client.pendingItem, 2);
  // Unit 1 gets one socket for the gem to go into. Message 64 then names the item and the gem, and
  // unit 2, put on the cursor by message 61, leaves the cursor for that socket.
  w.units[1].item.socketCount = 1;
  deliver(64, 1, 2);
  EXPECT_EQ(w.units[1].item.sockets[0], 2);
  EXPECT_EQ(w.client.pendingItem, -1) << "the gem was set";
  deliver(82, 0, 4);
  EXPECT_EQ(ui::gHudScreen().quickSlot, 4);

  // Texts from the game's data reach the message list as they are.
  units::unitServices().addMessage(u"100% %s sure");
  world::worldSeams().addMessage(u"%d%%");
  const ui::NoticeFeed& messages = ui::gMessageList();
  ASSERT_EQ(messages.count, 2u);
  // Were these texts used as format strings, the percent signs would be read as placeholders with
  // no arguments behind them. Both entries must come out character for character.
  EXPECT_EQ(std::u16string(messages.items[0]->text), u"100% %s sure");
  EXPECT_EQ(std::u16string(messages.items[1]->text), u"%d%%");
  ui::clearMessages();
}

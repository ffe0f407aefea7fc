// Entering locales: the description table, the search by name, the
// "wizardkeep" rule that keeps descriptions, instances found again or built
// anew, the switch with its announcement and unit moves, and the entries
// that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/world/support/game_folder.h"
#include "tests/world/support/room_world.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/plan_portals.h"
#include "world/registry/dungeon_txt.h"
#include "world/registry/locale_description.h"
#include "world/registry/locale_entry.h"
#include "world/zones/zone_room_builder.h"

namespace {

using world::gDungeonRegistry;
using Lines = std::vector<std::string>;

// Takes the place of the game around the registry: announcements and forget calls made while a
// locale is entered are recorded here, and the companion and pending unit ids are set by a test
// before a switch. Both ids start at -1, so a test that sets neither moves at most the player,
// whose id comes from the base class.
struct LocaleSeams : world_testing::RecordingSeams {
  std::vector<std::string> announcements;
  int forgets = 0;
  int32_t companion = -1, pending = -1;
  int32_t companionUnitId() const override { return companion; }
  int32_t pendingItemUnitId() const override { return pending; }
  void forgetHoverAndSelection() override { ++forgets; }
  // The UTF-16 text is turned into UTF-8 and appended, so tests compare the whole sequence, order
  // and repeats included, with plain literals.
  void addHudAnnouncement(const char16_t* text) override { announcements.push_back(platform::utf16ToUtf8(text)); }
};

// Builds every zone room as a 10 m x 10 m box, or fails when told to.
struct BoxZoneBuilder : world::ZoneRoomBuilder {
  // Read at every call, so a test can make one entry fail and let the next one succeed with the
  // same builder.
  bool fail = false;
  int builds = 0;
  bool instantiateRoom(world::DungeonDefinition& zone, world::RoomPlan& plan, world::Portal*, std::vector<int32_t>&,
                       world::Room&, world::Room*, world::WallOpeningList&, world::WallSegmentList&, int32_t) override {
    // Counted before the failure check, so refused builds count too.
    ++builds;
    plan.zoneIndex = static_cast<int32_t>(zone.zoneIndex);
    if (fail) return false;
    world::sizeRoomPlan(plan, 10.0f, 10.0f, 3.0f, 0.0f);
    return true;
  }
};

// Runs the real registry against a small game folder and four fakes. SetUp reads only the table in
// dungeon.txt; a locale's own file is read when that locale is entered, which lets a test rewrite
// it beforehand. The fakes are members of the fixture while the registry reaches them through
// global pointers, so every installation in SetUp needs its reset in TearDown.
class Locales : public world_testing::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    // The registry is global and outlives a test. The indices expected below hold only if the
    // table starts out empty.
    world::clearDungeonRegistry();
    world::setWorldSeams(&seams);
    world::setRoomSurfaceBuilders(&builders);
    world::setZoneRoomBuilder(&zones);
    units::setUnitServices(&slots);
    // The order of the rows decides the indices the tests expect: "azone" is the second zone and
    // gets zone index 1, while "stone" and rAskoCrypt are the first of their kinds and get 0. A
    // row put in front of them shifts those numbers.
    write("dungeon", "dungeon.txt",
          "zone \"keepzone\" \"keep.dun\" \"The Keep\" ;\n"
          "zone \"azone\" \"a.dun\" \"Dungeon A\" ;\n"
          "zone \"bzone\" \"b.dun\" \"Dungeon B\" ;\n"
          "area rAskoCrypt \"crypt.lvl\" \"The Crypt\" ;\n"
          "culture \"stone\" \"stone.cul\" \"Stone\" ;\n"
          "locale \"wizardkeep\" \"wizardkeep.loc\" \"The Keep\" ;\n"
          "locale \"dungeonA\" \"a.loc\" \"Dungeon A\" ;\n"
          "locale \"dungeonB\" \"b.loc\" \"Dungeon B\" ;\n"
          "locale \"crypt\" \"crypt.loc\" \"The Crypt\" ;\n"
          "locale \"empty\" \"empty.loc\" \"Nowhere\" ;\n");
    write("dungeon", "stone.cul", "rooms { panelwidth = 2.0 ; }\n");
    write("dungeon", "wizardkeep.loc", "parentZone \"keepzone\" ; culture \"stone\" ;\n");
    write("dungeon", "a.loc", "parentZone \"azone\" ; culture \"stone\" ;\n");
    write("dungeon", "b.loc", "parentZone \"bzone\" ; culture \"stone\" ;\n");
    // The one locale that names an area instead of a zone; its entry is refused because no
    // generator exists for that kind.
    write("dungeon", "crypt.loc", "parentArea rAskoCrypt ; culture \"stone\" ;\n");
    // Has neither zone nor area, so entering it changes the description but not the instance.
    write("dungeon", "empty.loc", "terrainType snow ;\n");
    // A fatal failure here makes the test framework skip the test body, though TearDown still
    // runs.
    ASSERT_TRUE(world::readDungeonTxt());
    // Drops what the setup reported, so lines() holds only what the test itself causes.
    clearLines();
  }
  // The registry and the unit table are emptied while the fakes are still installed, so a call
  // made during the clearing still reaches a live object. The pointers are then set to null,
  // because the fakes are destroyed with the fixture and would be left dangling.
  void TearDown() override {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
    units::setUnitServices(nullptr);
    world::setZoneRoomBuilder(nullptr);
    world::setRoomSurfaceBuilders(nullptr);
    world::setWorldSeams(nullptr);
    GameFolderTest::TearDown();
  }

  static int32_t current() { return gDungeonRegistry().currentIndex; }
  // Dereferences the lookup without a check, so the index must belong to an existing instance.
  // Tests assert that current() is not -1 where that is in doubt.
  static world::DungeonInstance& instance(int32_t index) { return *world::dungeonAt(index); }
  // Room slots may be empty and are skipped. Comparing these ids tells rooms that were kept from
  // rooms that were built again.
  static std::vector<int32_t> roomIds(int32_t index) {
    std::vector<int32_t> out;
    for (const auto& room : instance(index).rooms) {
      if (room) out.push_back(room->id());
    }
    return out;
  }
  // Null when the current id belongs to no description that is still held.
  static const world::LocaleDescription* currentDescription() {
    return world::findLocaleDescription(static_cast<uint32_t>(gDungeonRegistry().currentDescriptionId));
  }
  static uint32_t descriptionCount() { return gDungeonRegistry().descriptions.count; }
  // The id serves both as the unit's own id and as its place in the table. The fixture keeps no
  // pointer and frees nothing itself; TearDown clears the table.
  units::Unit& addUnit(int32_t id) {
    auto* unit = new units::Unit();
    unit->unitId = id;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }

  LocaleSeams seams;
  world_testing::RecordingBuilders builders;
  BoxZoneBuilder zones;
  world_testing::PlayerSlots slots;
};

TEST_F(Locales, EnteringTheCurrentLocaleAgainInAnyLetterCaseDoesNothing) {
  world::enterLocaleByName(u"dungeonA");
  const int32_t first = current();
  ASSERT_NE(first, -1);
  EXPECT_EQ(std::u16string(instance(first).name), u"azone") << "an instance is named after its zone";
  EXPECT_EQ(std::u16string(instance(first).displayName), u"Dungeon A");
  for (const char16_t* name : {u"dungeonA", u"DUNGEONA", u"dungeona"}) {
    world::enterLocaleByName(name);
    EXPECT_EQ(current(), first);
  }
  // Four entries but one build and one announcement: the three repeats end before any work is
  // done, whatever their letter case.
  EXPECT_EQ(zones.builds, 1);
  EXPECT_EQ(seams.announcements, Lines{"Dungeon A"});
  EXPECT_EQ(descriptionCount(), 1u);
  EXPECT_TRUE(lines().empty());
}

// Follows four entries. The keep is build 1; A is build 2 and releases the keep's description; the
// keep is then unknown again and becomes build 3, but leaves A's description alone; A is found
// through that description, so no build 4 follows.
TEST_F(Locales, TheKeepKeepsDescriptionsSoALocaleFindsItsInstanceAgain) {
  world::enterLocaleByName(u"wizardkeep");
  const int32_t keep = current();
  world::enterLocaleByName(u"dungeonA");
  const int32_t a = current();
  const std::vector<int32_t> aRooms = roomIds(a);
  ASSERT_EQ(aRooms.size(), 1u);
  EXPECT_EQ(descriptionCount(), 1u) << "entering A released the keep's description";

  world::enterLocaleByName(u"wizardkeep");
  const int32_t keepAgain = current();
  EXPECT_NE(keepAgain, keep) << "the keep is built anew";
  EXPECT_NE(keepAgain, a);
  // The two are A's description and the new one of the keep.
  EXPECT_EQ(descriptionCount(), 2u) << "entering the keep keeps A's description";

  world::enterLocaleByName(u"dungeonA");
  EXPECT_EQ(current(), a) << "A's first instance";
  EXPECT_EQ(roomIds(a), aRooms);
  EXPECT_EQ(zones.builds, 3) << "A's rooms were not built again";
  EXPECT_EQ(seams.announcements, (Lines{"The Keep", "Dungeon A", "The Keep", "Dungeon A"}));
  EXPECT_TRUE(lines().empty());
}

// The counterpart of the test above: B is not the keep, so entering it releases A's description.
// The first "azone" instance still exists at that point, yet A is built again, which shows that an
// instance is found through its description and not by its zone's name.
TEST_F(Locales, ALocaleWhoseDescriptionWasReleasedIsBuiltAnew) {
  world::enterLocaleByName(u"dungeonA");
  const int32_t a = current();
  world::enterLocaleByName(u"dungeonB");
  const int32_t b = current();
  world::enterLocaleByName(u"dungeonA");
  const int32_t aAgain = current();
  EXPECT_NE(aAgain, a);
  EXPECT_NE(aAgain, b);
  // Both instances come from the same zone, but room ids are not shared between them.
  EXPECT_NE(roomIds(aAgain), roomIds(a));
  EXPECT_EQ(zones.builds, 3);
  EXPECT_EQ(seams.announcements, (Lines{"Dungeon A", "Dungeon B", "Dungeon A"}));
  // Instances stay, and each remembers its locale after its description went.
  for (int32_t index : {a, b, aAgain}) ASSERT_NE(world::dungeonAt(index), nullptr);
  EXPECT_EQ(instance(a).localeIndex, world::findLocaleIndex(u"dungeonA"));
  EXPECT_EQ(instance(b).localeIndex, world::findLocaleIndex(u"dungeonB"));
  // The instance still carries the id of a description that is gone. A lookup with it gives null,
  // so a caller must check, whereas localeIndex stays usable.
  EXPECT_EQ(world::findLocaleDescription(static_cast<uint32_t>(instance(a).descriptionId)), nullptr);
  // Both a and aAgain are named "azone". The search ignores letter case and gives the earlier one.
  EXPECT_EQ(world::findDungeonByName(u"AZONE"), a) << "the first instance of that name";
  EXPECT_EQ(world::findDungeonByName(u"bzone"), b);
  EXPECT_EQ(world::findDungeonByName(u""), -1);
  EXPECT_EQ(world::findDungeonByName(u"keepzone"), -1);
}

TEST_F(Locales, TheSwitchMovesThePlayersUnitsAndReleasesWhatIsLeftBehind) {
  world::enterLocaleByName(u"dungeonA");
  const int32_t a = current();
  // Room ids differ between instances, so the entry room is asked for separately in A and in B.
  const int32_t aEntry = instance(a).entryRoomId;
  units::Unit& player = addUnit(3);
  units::Unit& pet = addUnit(4);
  units::Unit& item = addUnit(5);
  // The units must stand in A first; otherwise the check that A's list is empty after the switch
  // would prove nothing.
  for (int32_t id : {3, 4, 5}) instance(a).addUnitToDungeon(id, units::gUnitTable().unitAt(id), aEntry);
  seams.player = 3;
  seams.companion = 4;
  seams.pending = 5;
  // Taken after the first entry, so the check counts only the switch from A to B.
  const int forgetsBefore = seams.forgets;

  world::enterLocaleByName(u"dungeonB");
  const int32_t b = current();
  const int32_t bEntry = instance(b).entryRoomId;
  EXPECT_EQ(seams.forgets, forgetsBefore + 1) << "hover, cursor room and selection are dropped";
  EXPECT_EQ(instance(b).unitIds, (std::vector<int32_t>{3, 4, 5})) << "player, companion, then the held item";
  EXPECT_TRUE(instance(a).unitIds.empty());
  // Being listed in B is not enough: each unit's own spawn record must name the new instance and
  // its entry room, or the two sides would disagree.
  for (const units::Unit* unit : {&player, &pet, &item}) {
    EXPECT_EQ(unit->spawn.dungeonIndex, b);
    EXPECT_EQ(unit->spawn.roomIndex, bEntry);
  }
  EXPECT_EQ(instance(a).roomAt(aEntry)->plan.geometryPending, 1) << "the rooms left behind gave up their render data";
  EXPECT_EQ(seams.announcements, (Lines{"Dungeon A", "Dungeon B"}));
}

// The three cases fail at different depths: the name is not in the table, the area has no
// generator, or the entry room fails to build. After each of them the instance, the description
// and the player's place must be as before, so nothing old may be given up until the entry has
// succeeded.
TEST_F(Locales, RefusedEntriesLeaveThePlayerWhereTheyAre) {
  world::enterLocaleByName(u"dungeonA");
  const int32_t a = current();
  const int32_t aDescription = gDungeonRegistry().currentDescriptionId;
  units::Unit& player = addUnit(3);
  instance(a).addUnitToDungeon(3, &player, instance(a).entryRoomId);
  seams.player = 3;
  clearLines();

  struct Case {
    // The last case enters "dungeonB" but its message names "bzone", since by then the failure
    // concerns the instance, which is named after its zone.
    const char16_t* name;
    bool failBuild;
    Lines lines;
  } cases[] = {
      {u"nowhere", false, {"unknown locale 'nowhere'"}},
      {u"crypt", false, {"Unable to enter 'crypt': its area kind has no level generator"}},
      {u"dungeonB", true, {"Unable to enter 'bzone': its entry room could not be built"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf16ToUtf8(c.name));
    // Set anew for each case, so only the last one reaches a failing room build.
    zones.fail = c.failBuild;
    clearLines();
    world::enterLocaleByName(c.name);
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(current(), a);
    EXPECT_EQ(gDungeonRegistry().currentDescriptionId, aDescription);
    EXPECT_NE(world::findLocaleDescription(static_cast<uint32_t>(aDescription)), nullptr) << "not released";
    EXPECT_EQ(instance(a).unitIds, std::vector<int32_t>{3});
    EXPECT_EQ(player.spawn.roomIndex, instance(a).entryRoomId);
  }
  EXPECT_EQ(seams.announcements, Lines{"Dungeon A"});
  // Zero covers the first entry as well: with no instance to leave, nothing was forgotten then
  // either.
  EXPECT_EQ(seams.forgets, 0);

  // The refused locale is tried again at its next entry.
  zones.fail = false;
  clearLines();
  world::enterLocaleByName(u"dungeonB");
  EXPECT_NE(current(), a);
  EXPECT_EQ(std::u16string(instance(current()).name), u"bzone");
  // This time the player's unit has moved along, so the earlier refusal left no trace that blocks
  // a later entry.
  EXPECT_EQ(instance(current()).unitIds, std::vector<int32_t>{3});
  EXPECT_TRUE(lines().empty());
}

// The room build fails just as for "dungeonB" above, but here no instance is current yet. The new
// one is taken all the same, with no rooms and an entry room of -1, so a current instance does not
// guarantee an entry room.
TEST_F(Locales, WithNoInstanceToStayInTheNewOneIsCurrentEvenWithoutItsEntryRoom) {
  zones.fail = true;
  world::enterLocaleByName(u"dungeonA");
  ASSERT_NE(current(), -1);
  EXPECT_TRUE(roomIds(current()).empty());
  EXPECT_EQ(instance(current()).entryRoomId, -1);
  EXPECT_TRUE(lines().empty()) << "the room builder reports its own failures";
  EXPECT_EQ(seams.announcements, Lines{"Dungeon A"});
}

TEST_F(Locales, ALocaleNamingNeitherZoneNorAreaChangesNoInstance) {
  world::enterLocaleByName(u"dungeonA");
  const int32_t a = current();
  world::enterLocaleByName(u"empty");
  EXPECT_EQ(current(), a);
  // Instance and description part ways here: the instance is still A's while the current
  // description is that of "empty".
  ASSERT_NE(currentDescription(), nullptr);
  EXPECT_EQ(std::u16string(currentDescription()->name), u"empty");
  EXPECT_EQ(currentDescription()->terrainType, 16u);
  // A's description was released although its instance stays current.
  EXPECT_EQ(descriptionCount(), 1u);
  // An empty name returns silently, unlike an unknown name, which is reported.
  world::enterLocaleByName(u"");
  EXPECT_EQ(std::u16string(currentDescription()->name), u"empty") << "no name asks for nothing";
  EXPECT_TRUE(lines().empty());
}

// Parses descriptions directly, without entering a locale, so no instance or room is involved. The
// "empty" locale serves as the carrier, its file rewritten by each call of read().
class LocaleDescriptions : public Locales {
 protected:
  // Writes the locale's description file and reads it into a new description.
  world::LocaleDescription& read(const std::string& text, bool loads) {
    write("dungeon", "empty.loc", text);
    clearLines();
    // A new description for every call, so values from an earlier case cannot leak into the next.
    const uint32_t id = world::createLocaleDescription(world::findLocaleIndex(u"empty"));
    world::LocaleDescription& description = *world::findLocaleDescription(id);
    // The returned value and the loaded state must agree.
    EXPECT_EQ(world::parseDungeonDescription(description), loads);
    EXPECT_EQ(description.loaded(), loads);
    return description;
  }
  // Cuts the file name off, so "empty.loc(2): error" becomes "2): error" and the tables below
  // start with the line number. A line from another source stays whole and would stand out.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
      const std::string head = "empty.loc(";
      out.push_back(line.rfind(head, 0) == 0 ? line.substr(head.size()) : line);
    }
    return out;
  }
};

TEST_F(LocaleDescriptions, StatementsStoreTheirValues) {
  const world::LocaleDescription& d = read(
      "culture \"stone\" ;\n"
      "parentZone \"AZONE\" ;\n"
      "parentArea rAskoCrypt ;\n"
      "terrainType snow ;\n"
      "rooms { fogmultiplier = 0.4 ; panelsX = 3 ; }\n"
      "portals { portalStyle = barrel ; }\n"
      "contains { }\n",
      true);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(d.cultureIndex, 0);
  // "AZONE" matched the second zone row regardless of letter case.
  EXPECT_EQ(d.zoneIndex, 1);
  EXPECT_EQ(d.areaIndex, 0);
  EXPECT_EQ(d.terrainType, 16u);
  ASSERT_EQ(d.params.count, 2u);
  // Parameters stay in the order of the file: fogmultiplier has code 27 and still comes before
  // panelsX with 13.
  EXPECT_EQ(d.params.items[0]->code, 27u);
  EXPECT_EQ(d.params.items[1]->code, 13u);
  ASSERT_EQ(d.portalParams.params.count, 1u);
  EXPECT_EQ(d.portalParams.params.items[0]->paramInt(), 16);
  EXPECT_TRUE(world::gDungeonRegistry().cultures.items[0]->loaded) << "naming the culture read its file";
  // Both names come from the row in dungeon.txt, not from the description file.
  EXPECT_EQ(std::u16string(d.name), u"empty");
  EXPECT_EQ(std::u16string(d.displayName), u"Nowhere");
}

// Some errors are reported and parsing goes on, so the description still loads; others end it at
// once. In the fourth case the missing ';' makes the parser skip "terrainType" and "river" up to
// the next ';', reporting each, so snow's 16 stays.
TEST_F(LocaleDescriptions, ErrorsThatGoOnAndErrorsThatStop) {
  struct Case {
    const char* text;
    bool loads;
    Lines errors;
    // Shows how far parsing got. It starts at 1, desert gives 4, river 8 and snow 16; a 1 after
    // "culture 5 ;" means that the snow statement behind it was not reached.
    uint32_t terrain;
  } cases[] = {
      {"terrainType random ;", true, {"1): error - expected terrain type or random"}, 1},
      {"terrainType desert", true, {}, 4},
      {"terrainType ; terrainType river ;", true, {"1): error - expected terrain type or random"}, 8},
      {"terrainType snow \n terrainType river ;",
       true,
       {"2): error - expected ';': 'terrainType'", "2): error - expected ';': 'river'"},
       16},
      {"contains { } ; 5 contains ( ) contains { x }",
       true,
       {"1): error - ';'", "1): error - '5'", "1): error - expected '{': '('", "1): error - ')'",
        "1): error - expected 'x'", "1): error - '}'"},
       1},
      {"culture 5 ;\nterrainType snow ;", false, {"1): error - expected culture"}, 1},
      {"culture \"granite\" ;\nterrainType snow ;", false, {"1): error - invalid culture"}, 1},
      {"parentZone random ;", false, {"1): error - expected zone"}, 1},
      {"parentZone \"cellar\" ;", false, {"1): error - invalid dungeon zone"}, 1},
      {"parentArea 3 ;", false, {"1): error - expected area"}, 1},
      {"parentArea rAskoMine ;", false, {"1): error - invalid area"}, 1},
      {"terrainType snow ; rooms ;", false, {"1): error - expected '{'"}, 16},
      {"rooms { trim walltop { } }", false, {"1): error - expected room parameter"}, 1},
      {"portals { ; }", false, {"1): error - expected portal parameter"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const world::LocaleDescription& d = read(c.text, c.loads);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(d.terrainType, c.terrain) << "and nothing after a stop";
  }
}

TEST_F(LocaleDescriptions, AStoppedDescriptionIsReadAgainFromEmptyListsAtItsNextEntry) {
  // The bad culture stands last on purpose: the room parameter and the zone are stored before the
  // stop, so the entry still has a zone to build.
  write("dungeon", "a.loc", "rooms { fogmultiplier = 0.4 ; }\nparentZone \"azone\" ;\nculture \"granite\" ;\n");
  world::enterLocaleByName(u"dungeonA");
  EXPECT_EQ(lines(), (Lines{"a.loc(3): error - invalid culture"}));
  const world::LocaleDescription* d = currentDescription();
  ASSERT_NE(d, nullptr) << "entered with what was read";
  EXPECT_FALSE(d->loaded());
  EXPECT_EQ(d->zoneIndex, 1);
  const int32_t a = current();
  EXPECT_NE(a, -1);

  // The keep keeps A's description; A's next entry reads the same one again.
  world::enterLocaleByName(u"wizardkeep");
  write("dungeon", "a.loc", "rooms { fogmultiplier = 0.4 ; }\nparentZone \"azone\" ;\nculture \"stone\" ;\n");
  clearLines();
  world::enterLocaleByName(u"dungeonA");
  // The same object as before, which is why d may still be used after two further entries.
  EXPECT_EQ(currentDescription(), d);
  EXPECT_EQ(current(), a) << "its instance found again";
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->loaded());
  // The first reading had already stored this parameter. Without emptying the lists before the
  // second reading the count would be 2.
  EXPECT_EQ(d->params.count, 1u) << "nothing was stored twice";
  EXPECT_EQ(d->cultureIndex, 0);
  EXPECT_TRUE(lines().empty());
}

// Creating a description does not touch its file, so it exists even here; only parsing fails. Two
// lines are expected, one for the failed opening and one for the description that needed the file.
TEST_F(LocaleDescriptions, AMissingFileLeavesTheDescriptionUnloaded) {
  remove("dungeon", "empty.loc");
  clearLines();
  const uint32_t id = world::createLocaleDescription(world::findLocaleIndex(u"empty"));
  world::LocaleDescription& d = *world::findLocaleDescription(id);
  EXPECT_FALSE(world::parseDungeonDescription(d));
  EXPECT_FALSE(d.loaded());
  EXPECT_EQ(lines(),
            (Lines{"Error - unable to open dungeon file <GAME/dungeon/empty.loc>", "Unable to find file 'empty.loc'"}));
}

TEST_F(LocaleDescriptions, NamesAreCutToTheirBuffers) {
  const std::string longName(80, 'n');
  write("dungeon", "dungeon.txt", "locale \"" + longName + "\" \"x.loc\" \"" + std::string(70, 'd') + "\" ;\n");
  // The rows from SetUp must go first, so that the long name becomes locale 0, the index used
  // below.
  world::clearDungeonRegistry();
  ASSERT_TRUE(world::readDungeonTxt());
  const world::LocaleDescription& d = *world::findLocaleDescription(world::createLocaleDescription(0));
  // Of 80 and 70 letters 63 remain, and the text still ends properly.
  EXPECT_EQ(platform::utf16ToUtf8(d.name), std::string(63, 'n'));
  EXPECT_EQ(platform::utf16ToUtf8(d.displayName), std::string(63, 'd'));
}

}  // namespace

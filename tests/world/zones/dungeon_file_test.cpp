// Dungeon files at their top level: lazy loading, the state machine, the
// zoneRandom section, re-reads, and the lookups the room builder and the
// room entry make on the definitions read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/support/zone_file.h"
#include "world/instances/dungeon_instance.h"
#include "world/language/room_hook_runner.h"
#include "world/registry/culture_file.h"
#include "world/rooms/room.h"
#include "world/zones/zone_room_builder.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds short dungeon texts to the reader and checks the definitions and error lines that come
// out, then the lookups made on them. load() writes keep.dun and reads it into the registry's
// first zone, and errors() gives the lines reported since the last clear. A zone already loaded is
// not read again, so a test needs restart(), or has to reset loaded, before a second text counts.
// restart() clears the registry, so references to definitions must be taken anew after it. The
// later tests carry on to parameters, populating and entry hooks.
class DungeonFile : public world_testing::ZoneFileTest {};

// Keeps the order of the parameters, so comparing two results also compares the order in which
// they were read.
std::vector<uint32_t> codesOf(const world::StyleBlock& block) {
  std::vector<uint32_t> out;
  for (uint32_t k = 0; k < block.params.count; ++k) out.push_back(block.params.items[k]->code);
  return out;
}

TEST_F(DungeonFile, NothingAfterTheTransitionSectionIsRead) {
  world::DungeonDefinition& zone = load(
      "room \"gate\" house GENERAL { panelsX = 3 ; }\n"
      "roomtransitions { startroom \"gate\" ; \"gate\" north \"gate\" ; }\n"
      "quest \"lost\" { instigator = \"kChest\" ; }\n"
      "room \"late\" house GENERAL { }\n"
      "zoneRandom { zone \"annex\" ; }\n"
      "stray tokens ; }\n");
  EXPECT_TRUE(errors().empty()) << "silently";
  // Stopping at the end of roomtransitions counts as a full read. What a zone needs has to stand
  // before that section.
  EXPECT_EQ(zone.loaded, 1);
  EXPECT_EQ(zone.roomDefinitions.count, 1u);
  EXPECT_EQ(world::findRoomDefinition(zone, u"late"), -1);
  EXPECT_EQ(zone.randomZones.count, 0u);
  EXPECT_EQ(zone.questSections.count, 0u);
}

TEST_F(DungeonFile, StrayTokensAtTheTopLevelAreReportedUpToTheirSemicolon) {
  world::DungeonDefinition& zone = load(
      ";\n"
      "; ;\n"
      "hello there 5 ;\n"
      "portal 1 ;\n"
      "room2 \"hall\" house GENERAL { }\n"
      "zoneTransition ;\n");
  // One line is reported per stray token: three for "hello there 5", two for "portal 1", one for
  // "zoneTransition". A semicolon on its own costs nothing.
  EXPECT_EQ(errors(), (Lines{"3: invalid line", "3: invalid line", "3: invalid line", "4: invalid line",
                             "4: invalid line", "6: invalid line"}));
  EXPECT_EQ(zone.roomDefinitions.count, 1u) << "the section after them is read";
}

TEST_F(DungeonFile, Room2ReadsAsRoom) {
  const std::string body =
      " \"hall\" cellar CORRIDOR { panelsX = 2 ; portal 4 { direction = west ; } panel { type = niche ; } "
      "trim walltop { width = 0.2 ; } }\n";
  load("room" + body);
  const world::RoomDefinition& first = room(0);
  // Taken as copies, because restart() clears the registry that first refers into.
  const auto firstCodes = codesOf(first);
  const int32_t firstTag = first.tag, firstType = first.roomType;
  const auto firstPortalCodes = codesOf(*first.portalDefinitions.items[0]);
  // Without a new registry the zone would still be loaded, and the second text would not be read.
  restart();
  load("room2" + body);
  EXPECT_TRUE(errors().empty());
  const world::RoomDefinition& second = room(0);
  EXPECT_EQ(second.name, u"hall");
  EXPECT_EQ(second.tag, firstTag);
  EXPECT_EQ(second.roomType, firstType);
  EXPECT_EQ(codesOf(second), firstCodes);
  ASSERT_EQ(second.portalDefinitions.count, 1u);
  EXPECT_EQ(second.portalDefinitions.items[0]->tag, 4);
  EXPECT_EQ(codesOf(*second.portalDefinitions.items[0]), firstPortalCodes);
  EXPECT_EQ(second.panelDefinitions.count, 1u);
  // 13 is panelsX. The portal and the panel went to lists of their own and add no codes to the
  // room's.
  EXPECT_EQ(firstCodes, (std::vector<uint32_t>{13, 81}));
}

TEST_F(DungeonFile, ATokenLongerThanALineIsRefusedAndTheRoomReadsOn) {
  world::DungeonDefinition& zone =
      load("room \"gate\" house GENERAL { floormaterial = \"" + std::string(1200, 'm') + "\" ;\n panelsX = 3 ; }\n");
  // The value has 1200 characters. The refusal brings two error lines, yet both parameters are
  // stored: 35 for floormaterial and 13 for panelsX on the next line.
  EXPECT_EQ(errors(), (Lines{"1: token longer than 1023 characters", "2: invalid line"}));
  ASSERT_EQ(zone.roomDefinitions.count, 1u);
  EXPECT_EQ(codesOf(room(0)), (std::vector<uint32_t>{35, 13}));
}

TEST_F(DungeonFile, RoomDefinitionsAreFoundByNameWithoutRegardToCase) {
  world::DungeonDefinition& zone = load(
      "room \"\" house GENERAL { }\n"
      "room \"GATEHALL\" house GENERAL { }\n"
      "room \"Cellar\" cellar GENERAL { }\n");
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(zone.roomDefinitions.count, 3u);
  // The result is the position in the file, counted from 0. The nameless room takes up position 0
  // as well, so this one is at 1.
  EXPECT_EQ(world::findRoomDefinition(zone, u"gatehall"), 1);
  EXPECT_EQ(world::findRoomDefinition(zone, u"CELLAR"), 2);
  EXPECT_EQ(world::findRoomDefinition(zone, u""), -1) << "a definition without a name is never found";
  EXPECT_EQ(world::findRoomDefinition(zone, u"attic"), -1);
  EXPECT_EQ(world::roomDefinitionNameAt(zone, 2), u"Cellar");

  struct Case {
    int32_t index;
    const world::RoomDefinition* definition;
  } cases[] = {{-1, nullptr}, {0, &room(0)}, {2, &room(2)}, {3, nullptr}, {1 << 30, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(world::roomDefinitionAt(zone, c.index), c.definition);
    // An empty name has two causes, an index out of range or a definition without a name such as
    // number 0, so it does not prove that the index is wrong.
    EXPECT_EQ(world::roomDefinitionNameAt(zone, c.index).empty(), c.definition == nullptr || c.index == 0);
  }
}

TEST_F(DungeonFile, ZoneRandomKeepsDeclaredZonesOnly) {
  world::DungeonDefinition& zone = load(
      "zoneRandom {\n"
      "  zone \"annex\" ;\n"
      "  zone \"nowhere\" ;\n"
      "  zone 7 ;\n"
      "  room ;\n"
      "  zone \"KEEP\" extra ;\n"
      "}\n"
      "room \"hall\" house GENERAL { }\n");
  // The last entry is reported for its extra token but kept all the same, while the three before
  // it add nothing.
  EXPECT_EQ(errors(), (Lines{"3: zone 'nowhere' not declared", "4: expected zone name", "5: expected zone or '}'",
                             "6: invalid line"}));
  ASSERT_EQ(zone.randomZones.count, 2u);
  // The list holds zone indices in the order of the entries. By the order of dungeon.txt annex is
  // 1 and keep is 0, and "KEEP" is found despite its case.
  EXPECT_EQ(zone.randomZones.items[0], 1);
  EXPECT_EQ(zone.randomZones.items[1], 0);
  EXPECT_EQ(zone.roomDefinitions.count, 1u) << "the top level reads on after the section";

  // Without its "{" the section skips to a ";" and reads the list from there.
  restart();
  load("zoneRandom zone ; zone \"annex\" ; }\nroom \"hall\" house GENERAL { }\n");
  EXPECT_EQ(errors(), (Lines{"1: expected '{'"}));
  // zone was taken before restart(), so the new definition is fetched through keep().
  EXPECT_EQ(keep().randomZones.count, 1u);
  EXPECT_EQ(keep().roomDefinitions.count, 1u);
}

TEST_F(DungeonFile, TheEndOfTheFileInsideASectionEndsItAndTheFileLoads) {
  for (const char* text :
       {"room \"hall\" house GENERAL { panelsX = 2 ; portal 1 { direction = north", "room \"hall\" house",
        "zoneRandom { zone", "room \"hall\" house GENERAL { panel {", "mobs { grunt ("}) {
    SCOPED_TRACE(text);
    // Needed for each text, since the zone is marked as loaded after the first.
    restart();
    world::DungeonDefinition& zone = load(text);
    EXPECT_EQ(zone.loaded, 1);
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(DungeonFile, AFileIsReadOnceAndAReReadStartsFromEmptyLists) {
  world::DungeonDefinition& zone = load(
      "room \"hall\" house GENERAL { }\n"
      "zoneRandom { zone \"annex\" ; }\n");
  write("dungeon", "keep.dun", "room \"other\" house GENERAL { }\n");
  // Returns true without reading, so success does not mean that the file on disk was looked at.
  EXPECT_TRUE(world::loadDungeonFile(zone));
  EXPECT_EQ(world::roomDefinitionNameAt(zone, 0), u"hall") << "loaded: not read again";

  // Read again from the start, as after a read that stopped.
  write("dungeon", "keep.dun", "room \"hall\" house GENERAL { }\nzoneRandom { zone \"annex\" ; }\n");
  // The lists still hold hall and annex at this point. A reader that added to them would report
  // hall as defined twice and end with two random zones.
  zone.loaded = 0;
  EXPECT_TRUE(world::loadDungeonFile(zone));
  EXPECT_TRUE(errors().empty()) << "no room is defined twice";
  EXPECT_EQ(zone.roomDefinitions.count, 1u);
  EXPECT_EQ(zone.randomZones.count, 1u);
}

TEST_F(DungeonFile, AMissingFileIsReportedAtEveryRoomBuildOfTheZone) {
  // The registry holds the instance from storeDungeonInstance() on, and the test does not delete
  // it. Making it current and giving it zone 0 ties it to keep.dun, which has not been written
  // yet.
  auto* made = new world::DungeonInstance;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(made);
  world::DungeonInstance& instance = *made;
  instance.zoneIndex = 0;
  // Two rounds show that a failed read is not remembered: loaded stays 0, so the file is tried and
  // reported again. The lines are cleared in each round so that they can be compared alone.
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    clearLines();
    EXPECT_EQ(instance.entryRoomOfDungeon(-1), -1);
    EXPECT_EQ(lines(), (Lines{"Error - unable to open dungeon file <GAME/dungeon/keep.dun>",
                              "Error. Unable to find dungeon file 'keep.dun'"}));
    EXPECT_EQ(keep().loaded, 0);
  }
  // Once it exists the next build reads it.
  write("dungeon", "keep.dun", "room \"hall\" house GENERAL { }\n");
  clearLines();
  // The call is made for the read it sets off. The room it returns is not looked at, as the file
  // names no start room.
  instance.entryRoomOfDungeon(-1);
  EXPECT_EQ(keep().loaded, 1);
  EXPECT_EQ(lines(), Lines{"no startroom in keep.dun"}) << "the file names no start room";
}

TEST_F(DungeonFile, ADefinitionsOwnParameterWinsOverTheCultures) {
  world::DungeonDefinition& zone = load(
      "room \"hall\" house GENERAL { panelsX = 6 ; }\n"
      "room \"bare\" house GENERAL { }\n");
  // 19 is panelwidth, which only stone.cul sets, so nothing is found until the zone has a culture.
  EXPECT_EQ(world::findRoomOrCultureParam(zone, 0, 19), nullptr) << "no culture for the room being built";
  zone.cultureIndex = world::findCultureIndex(u"stone");
  ASSERT_EQ(zone.cultureIndex, 0);
  // An ASSERT, because the loop below dereferences currentCulture().
  ASSERT_EQ(world::currentCulture(zone), world::gDungeonRegistry().cultures.items[0]);

  struct Case {
    int32_t room;
    uint32_t code;
    const char* from;  // "room", "culture" or "none"
  } cases[] = {{0, 13, "room"}, {1, 13, "culture"}, {0, 19, "culture"}, {0, 20, "none"}, {-1, 13, "culture"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.room) + " " + std::to_string(c.code));
    const world::ParamValue* found = world::findRoomOrCultureParam(zone, c.room, c.code);
    const world::ParamValue* own = c.room >= 0 ? room(static_cast<uint32_t>(c.room)).findStyleParam(c.code) : nullptr;
    const world::ParamValue* culture = world::cultureRoomParam(*world::currentCulture(zone), c.code);
    // Addresses are compared, not values, which tells where the parameter came from. The null test
    // comes first: with code 20 both found and own are null and would otherwise read as "room".
    const std::string from = !found ? "none" : found == own ? "room" : found == culture ? "culture" : "?";
    EXPECT_EQ(from, c.from);
  }
  // Room 0 answers with its own 6, room 1 with the culture's 4.
  EXPECT_EQ(world::findRoomOrCultureParam(zone, 0, 13)->paramInt(), 6);
  EXPECT_EQ(world::findRoomOrCultureParam(zone, 1, 13)->paramInt(), 4);

  // One culture is declared, so 0 is the only index in range.
  for (int32_t index : {-1, 1, 99}) {
    zone.cultureIndex = index;
    EXPECT_EQ(world::currentCulture(zone), nullptr) << index;
  }
}

// The runner is set as a plain function, which can carry no state, so the record is a global and
// has to be cleared before each use.
std::vector<int32_t> gHooksRun;
void recordHook(int32_t index) { gHooksRun.push_back(index); }

// Records the definition each populated room was built from.
struct PopulatingBuilder : world::ZoneRoomBuilder {
  std::vector<std::pair<const world::RoomDefinition*, int32_t>> populated;
  // Installs itself as the zone room builder for as long as it lives, so zoneRoomBuilder() reaches
  // the override below. The destructor takes the pointer back before it would dangle.
  PopulatingBuilder() { world::setZoneRoomBuilder(this); }
  ~PopulatingBuilder() override { world::setZoneRoomBuilder(nullptr); }
  void populateRoom(world::RoomDefinition& definition, world::Room& room) override {
    populated.push_back({&definition, room.id()});
  }
};

TEST_F(DungeonFile, ARoomReachesItsDefinitionForPopulationAndEntryHooks) {
  load("room \"hall\" house GENERAL { }\nroom \"crypt\" house GENERAL { }\n");
  // The hooks are put on "crypt" by hand. 3 comes twice to show that repeats are run too, and 0 to
  // show that it is an index like the others. The values are handed to the definition and not
  // deleted here.
  for (int32_t hook : {3, 0, 3}) {
    auto* value = new world::ParamValue;
    value->code = world::kRoomHookCode;
    world::setParamInt(*value, hook);
    room(1).addStyleParam(value);
  }
  world::setRoomHookRunner(&recordHook);
  gHooksRun.clear();
  PopulatingBuilder builder;

  // Two zones and two definitions exist, so -1 and 5 miss the zones, and -1 and 2 miss the
  // definitions.
  struct Case {
    int32_t zone, definition;
    const world::RoomDefinition* found;
  } cases[] = {{0, 1, &room(1)}, {0, 0, &room(0)}, {-1, 1, nullptr},
               {0, -1, nullptr}, {0, 2, nullptr},  {5, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zone) + " " + std::to_string(c.definition));
    // 40 is the room's id, which comes back in the record of populated rooms.
    world::Room built(-1, 40);
    built.plan.zoneIndex = c.zone;
    built.plan.roomDefinitionIndex = c.definition;
    builder.populated.clear();
    gHooksRun.clear();
    // All three calls find the definition through the two plan indices and must get through a plan
    // that leads to none.
    world::zoneRoomBuilder().populateRoomFromDefinition(built);
    world::runRoomEnterHooks(built);
    world::signalRoomHelpTexts(built);
    if (c.found) {
      EXPECT_EQ(builder.populated, (std::vector<std::pair<const world::RoomDefinition*, int32_t>>{{c.found, 40}}));
    } else {
      EXPECT_TRUE(builder.populated.empty());
    }
    // Room 0 is found and populated but has no hooks, so only "crypt" gives a list.
    EXPECT_EQ(gHooksRun, c.found == &room(1) ? (std::vector<int32_t>{3, 0, 3}) : std::vector<int32_t>{})
        << "in file order";
  }
  // The runner outlives the test, so it is taken out for the tests that follow.
  world::setRoomHookRunner(nullptr);
}

}  // namespace

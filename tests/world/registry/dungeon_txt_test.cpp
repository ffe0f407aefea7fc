// dungeon.txt into the registry: the declarations, the weighted starting and
// attract-mode choices, the reader's recovery from bad statements with its
// own message forms, the lookups, and the registry's tables and counters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/world_vocabulary.h"
#include "tests/world/support/describe_value.h"
#include "tests/world/support/game_folder.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/culture_file.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/dungeon_txt.h"
#include "world/registry/locale_description.h"

namespace {

using world::gDungeonRegistry;

// The registry outlives a test, so it is emptied on both sides of each one. It is emptied before
// the base takes the game folder down, the reverse of the order in SetUp.
class DungeonTxt : public world_testing::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    world::clearDungeonRegistry();
  }
  void TearDown() override {
    world::clearDungeonRegistry();
    GameFolderTest::TearDown();
  }
  // Reads the text as dungeon.txt into an empty registry.
  bool read(const std::string& text) {
    world::clearDungeonRegistry();
    write("dungeon", "dungeon.txt", text);
    // Cleared just before the read, so lines holds nothing but what this text caused.
    clearLines();
    return world::readDungeonTxt();
  }
  static std::vector<std::string> choices(const core::PtrArray<world::ParamChoice>& list) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < list.count; ++k) out.push_back(world_testing::describeChoice(*list.items[k]));
    return out;
  }
  // Works for any of the registry's lists whose records have a UTF-16 name; the order is that of
  // the indices.
  template <class T>
  static std::vector<std::string> names(const core::PtrArray<T>& list) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < list.count; ++k) out.push_back(platform::utf16ToUtf8(list.items[k]->name));
    return out;
  }
};

constexpr char kThreeLocales[] = "locale a \"a.txt\" \"A\" ; locale b \"b.txt\" \"B\" ; locale c \"c.txt\" \"C\" ;\n";
constexpr char kExceeds[] = "Error dungeon.txt(2).  Random percentage total exceeds 1.0";

// When every weight is 1, given or not, the choices share evenly, so three get a third each.
// Otherwise the weights stay as stored: 0.5 and a missing one make 0.5 + 1 = 1.5, which is
// reported but not scaled down. In the same way 2 and -0.25 become 1 and 0.25, a total of 1.25.
TEST_F(DungeonTxt, ChoicesKeepLocaleIndicesWithTheirWeights) {
  struct Case {
    const char* choice;  // line 2, after the three locales a, b and c
    std::vector<std::string> attract;
    std::vector<std::string> lines;
  } cases[] = {
      {"attractMode = b ;", {"int 1@1"}, {}},
      {"attractMode = random ( a , b , c ) ;", {"int 0@0.3333", "int 1@0.3333", "int 2@0.3333"}, {}},
      // A weight of 0 is stored as 1, so both count as not given.
      {"attractMode = random ( a ( 0 ) , b ( 0 ) ) ;", {"int 0@0.5", "int 1@0.5"}, {}},
      {"attractMode = random ( a ( 1.0 ) , b ( 1.0 ) ) ;", {"int 0@0.5", "int 1@0.5"}, {}},
      {"attractMode = random ( a ( 0.3 ) ) ;", {"int 0@0.3"}, {}},
      {"attractMode = random ( a ( 0.25 ) , c ( 0.75 ) ) ;", {"int 0@0.25", "int 2@0.75"}, {}},
      {"attractMode = random ( a ( 0.5 ) , b ) ;", {"int 0@0.5", "int 1@1"}, {kExceeds}},
      // Above 1 becomes 1, a negative weight counts by its size.
      {"attractMode = random ( a ( 2 ) , b ( -0.25 ) ) ;", {"int 0@1", "int 1@0.25"}, {kExceeds}},
      // A total below 1 is legal: a draw takes the weights in proportion.
      {"attractMode = random ( a ( 0.2 ) , b ( 0.3 ) ) ;", {"int 0@0.2", "int 1@0.3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // A total above 1 is only reported; the read still succeeds and keeps the choices.
    EXPECT_TRUE(read(std::string(kThreeLocales) + c.choice + "\n"));
    EXPECT_EQ(choices(gDungeonRegistry().attractChoices), c.attract);
    EXPECT_TRUE(choices(gDungeonRegistry().startingChoices).empty()) << "the other list";
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(DungeonTxt, AStartingLocaleMustBeDeclaredBeforeIt) {
  EXPECT_TRUE(read("startingZone = town ;\nlocale town \"town.txt\" \"Town\" ;\nstartingZone = town ;\n"));
  EXPECT_EQ(choices(gDungeonRegistry().startingChoices), (std::vector<std::string>{"int 0@1"}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"dungeon.txt(1): error - zone not defined: 'town'"}));
}

// After its own message, a broken statement reports each further token before the semicolon as an
// invalid line. "zonne a b c ;" thus gives one message and three more lines. A refused area or
// locale name differs: the next token is taken as the start of a statement, so "f" is an unknown
// entry and only "d" is an invalid line.
TEST_F(DungeonTxt, BrokenStatementsReportTheirOwnFormsUpToTheirSemicolon) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"zonne a b c ;",
       {"dungeon.txt(1): error - unknown dungeon entry: 'zonne'", "Error parsing dungeon.txt file.  Invalid line 1",
        "Error parsing dungeon.txt file.  Invalid line 1", "Error parsing dungeon.txt file.  Invalid line 1"}},
      {"zone 4 f d ;",
       {"dungeon.txt(1): error - invalid dungeon name: '4'", "Error parsing dungeon.txt file.  Invalid line 1",
        "Error parsing dungeon.txt file.  Invalid line 1"}},
      {"startingZone a ;", {"dungeon.txt(1): error - expected '=': 'a'"}},
      {"startingZone = 3 ;", {"dungeon.txt(1): error - invalid startingZone assignment: '3'"}},
      {"attractMode = random a ;", {"dungeon.txt(1): error - invalid starting zone: 'a'"}},
      {"attractMode = random ( ) ;", {"dungeon.txt(1): error - invalid starting zone: ')'"}},
      {"locale a \"a\" \"A\" ;\nstartingZone = random ( a , elsewhere ) ;",
       {"dungeon.txt(2): error - unknown zone: 'elsewhere'", "Error parsing dungeon.txt file.  Invalid line 2"}},
      {"locale a \"a\" \"A\" ;\nstartingZone = random ( a a ) ;",
       {"dungeon.txt(2): error - invalid random entry: 'a'", "Error parsing dungeon.txt file.  Invalid line 2"}},
      {"locale a \"a\" \"A\" ;\nstartingZone = random ( a ( x ) ) ;",
       {"Error parsing dungeon.txt file.  Invalid line 2", "Error parsing dungeon.txt file.  Invalid line 2",
        "Error parsing dungeon.txt file.  Invalid line 2"}},
      {"locale a \"a\" \"A\" ;\nstartingZone = random ( a ( 0.5 ( ) ) ;",
       {"Error parsing dungeon.txt file.  Invalid line 2", "Error parsing dungeon.txt file.  Invalid line 2",
        "Error parsing dungeon.txt file.  Invalid line 2"}},
      {"area 5 f d ;",
       {"dungeon.txt(1): invalid area name", "dungeon.txt(1): error - unknown dungeon entry: 'f'",
        "Error parsing dungeon.txt file.  Invalid line 1"}},
      {"area rAskoMine ; locale l \"l\" \"L\" ;", {"dungeon.txt(1): invalid filename"}},
      // The ";" after the refused token begins the next statement.
      {"area rAskoMine \"m\" \"M\" \"N\" ;", {"Error parsing dungeon.txt file.  Invalid line 1"}},
      {"locale 7 f d ;",
       {"Error parsing dungeon.txt file.  Invalid line 1", "dungeon.txt(1): error - unknown dungeon entry: 'f'",
        "Error parsing dungeon.txt file.  Invalid line 1"}},
      // A locale or culture without a file waits quietly for its ";".
      {"culture c 9 d ;\nlocale l \"l\" \"L\" ;", {"Error parsing dungeon.txt file.  Invalid line 1"}},
      {"culture c \"c\" 9 ;", {"dungeon.txt(1): invalid display name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // None of these errors ends the read, so the result is true even when nothing useful was
    // stored.
    EXPECT_TRUE(read(c.text));
    // The whole list is compared, so one line too many or too few fails the case, which pins where
    // the reader picks up again.
    EXPECT_EQ(lines(), c.lines);
  }
}

// A record is added as soon as its name is accepted and is filled token by token. The zone
// therefore keeps its file although its display name is refused, and the area keeps its file
// although its statement ends too early. Code that walks these lists must expect records with
// empty fields.
TEST_F(DungeonTxt, AnErrorKeepsWhatTheStatementStoredBeforeIt) {
  EXPECT_TRUE(
      read("zone keep \"keep.txt\" 5 ;\narea rAskoMine \"mine.txt\" ;\nculture c 9 d ;\n"
           "locale l \"l.txt\" \"L\" ;\n"));
  ASSERT_EQ(names(gDungeonRegistry().zones), (std::vector<std::string>{"keep"}));
  const world::DungeonDefinition& zone = *gDungeonRegistry().zones.items[0];
  EXPECT_EQ(zone.zoneIndex, 0u);
  EXPECT_EQ(zone.fileName, u"keep.txt");
  EXPECT_TRUE(zone.displayName.empty());
  EXPECT_EQ(zone.startRoom, -1) << "no start room until the dungeon file names one";
  EXPECT_EQ(zone.cultureIndex, -1);
  ASSERT_EQ(names(gDungeonRegistry().areas), (std::vector<std::string>{"rAskoMine"}));
  EXPECT_EQ(gDungeonRegistry().areas.items[0]->levelFile, u"mine.txt");
  EXPECT_EQ(gDungeonRegistry().areas.items[0]->kindFlags, 0x4000000u) << "the area's name is its kind";
  EXPECT_EQ(names(gDungeonRegistry().cultures), (std::vector<std::string>{"c"}));
  EXPECT_EQ(names(gDungeonRegistry().locales), (std::vector<std::string>{"l"})) << "read on after the errors";
  // One line for each broken statement. In the third, the 9 in place of a file name is passed over
  // without a line and only the "d" is reported.
  EXPECT_EQ(lines(), (std::vector<std::string>{"dungeon.txt(1): error - invalid dungeon zone name: '5'",
                                               "dungeon.txt(2): invalid display name",
                                               "Error parsing dungeon.txt file.  Invalid line 3"}));
}

// Names are compared without regard to case. A repeated area, locale or culture is refused at its
// name, so its file name is taken as an unknown entry and its display name as an invalid line:
// three lines each, nine in all. The first definition stays as it was.
TEST_F(DungeonTxt, ARepeatedZoneEndsTheReadWhileOtherRepeatsLoseOnlyTheirStatement) {
  EXPECT_TRUE(
      read("area rAskoCrypt \"a.txt\" \"A\" ;\narea rASKOCRYPT \"b.txt\" \"B\" ;\n"
           "locale l \"l.txt\" \"L\" ; locale L \"x\" \"X\" ;\n"
           "culture c \"c.txt\" \"C\" ; culture C \"x\" \"X\" ;\nlocale m \"m.txt\" \"M\" ;\n"));
  EXPECT_EQ(names(gDungeonRegistry().areas), (std::vector<std::string>{"rAskoCrypt"}));
  EXPECT_EQ(gDungeonRegistry().areas.items[0]->levelFile, u"a.txt");
  // Locale m stands on the line after the last repeat, so finding it shows that the reader went
  // on.
  EXPECT_EQ(names(gDungeonRegistry().locales), (std::vector<std::string>{"l", "m"}));
  EXPECT_EQ(names(gDungeonRegistry().cultures), (std::vector<std::string>{"c"}));
  const std::vector<std::string> lost = {
      "dungeon.txt(2): area 'rASKOCRYPT' already defined",    "dungeon.txt(2): error - unknown dungeon entry: 'b.txt'",
      "Error parsing dungeon.txt file.  Invalid line 2",      "dungeon.txt(3).  Error - Locale 'L' already defined",
      "dungeon.txt(3): error - unknown dungeon entry: 'x'",   "Error parsing dungeon.txt file.  Invalid line 3",
      "dungeon.txt(4).  Error - culture 'C' already defined", "dungeon.txt(4): error - unknown dungeon entry: 'x'",
      "Error parsing dungeon.txt file.  Invalid line 4"};
  EXPECT_EQ(lines(), lost);

  // A repeated zone is the one repeat that makes the read return false. It leaves a nameless
  // record at index 1, and the locale on the next line is lost with the rest of the file.
  EXPECT_FALSE(read("zone town \"t1.txt\" \"Town\" ;\nzone TOWN \"t2.txt\" \"Town\" ;\nlocale l \"l\" \"L\" ;\n"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"dungeon.txt(2): error - dungeon 'TOWN' already defined"}));
  ASSERT_EQ(gDungeonRegistry().zones.count, 2u) << "the second zone was made before its name was refused";
  EXPECT_TRUE(gDungeonRegistry().zones.items[1]->name.empty());
  EXPECT_EQ(gDungeonRegistry().locales.count, 0u) << "nothing after the repeated zone is read";
}

// A record without a name still takes an index, so Keep is zone 1 and Moss is culture 1. The
// lookups must pass over such records instead of matching them with an empty name.
TEST_F(DungeonTxt, LookupsIgnoreCaseAndNamelessRecordsNeverMatch) {
  EXPECT_TRUE(
      read("locale Town \"town.txt\" \"Town\" ;\nzone \"\" \"z.txt\" \"Z\" ;\nzone Keep \"k.txt\" \"K\" ;\n"
           "area dungeonStronghold \"s.txt\" \"Stronghold\" ;\nculture \"\" \"n.txt\" \"N\" ;\n"
           "culture Moss \"moss.txt\" \"\" ;\nstartingZone = town ;\n"));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(world::findLocaleIndex(u"town"), 0);
  EXPECT_EQ(world::findLocaleIndex(u"TOWN"), 0);
  // The whole name has to match; a name that merely begins alike does not.
  EXPECT_EQ(world::findLocaleIndex(u"towns"), -1);
  EXPECT_EQ(world::findZoneIndex(u"keep"), 1);
  EXPECT_EQ(world::findZoneIndex(u""), -1);
  EXPECT_EQ(world::findAreaIndex(u"DUNGEONSTRONGHOLD"), 0);
  EXPECT_EQ(world::findCultureRecordIndex(u""), -1);
  EXPECT_EQ(world::findCultureRecordIndex(u"moss"), 1);
  EXPECT_TRUE(gDungeonRegistry().cultures.items[1]->displayName.empty()) << "an empty display name stores none";
  EXPECT_EQ(gDungeonRegistry().locales.items[0]->displayName, u"Town") << "a quoted display name is one token";
  // The starting choice names the locale in another case and is still resolved to index 0.
  EXPECT_EQ(choices(gDungeonRegistry().startingChoices), (std::vector<std::string>{"int 0@1"}));
}

// No dungeon.txt is written here. The failed start gives a single line and leaves the lists
// without entries.
TEST_F(DungeonTxt, AMissingFileLeavesTheRegistryEmpty) {
  world::startDungeonRegistry();
  EXPECT_EQ(lines(), (std::vector<std::string>{"Error - unable to open dungeon file <GAME/dungeon/dungeon.txt>"}));
  const auto& r = gDungeonRegistry();
  EXPECT_EQ(r.zones.count + r.areas.count + r.locales.count + r.cultures.count + r.startingChoices.count, 0u);
}

TEST_F(DungeonTxt, InstancesAreStoredByIdsThatCountOnAcrossResets) {
  // This call uses up an id itself, so the next instance stored gets the one after it. The id
  // before that has no instance, which is the empty slot looked up below.
  const uint32_t before = world::nextDungeonInstanceId();
  auto* first = new world::DungeonInstance;
  const int32_t id = world::storeDungeonInstance(first);
  EXPECT_EQ(id, static_cast<int32_t>(before + 1)) << "counted up before use";
  EXPECT_EQ(world::dungeonAt(id), first);
  EXPECT_EQ(world::dungeonAt(id - 1), nullptr) << "ids without an instance leave empty slots";
  EXPECT_EQ(world::dungeonAt(-1), nullptr);
  // An id past the end of the table gives null just as -1 does, so callers can test the result
  // alone.
  EXPECT_EQ(world::dungeonAt(100000), nullptr);
  // The current instance is kept as an id and looked up when asked for, so setting the index is
  // enough to change it.
  gDungeonRegistry().currentIndex = id;
  EXPECT_EQ(gDungeonRegistry().current(), first);

  // Emptying the registry also takes back the current index; otherwise it would name an instance
  // no longer in the table.
  world::clearDungeonRegistry();
  EXPECT_EQ(gDungeonRegistry().currentIndex, -1);
  EXPECT_EQ(gDungeonRegistry().current(), nullptr);
  EXPECT_EQ(world::dungeonAt(id), nullptr);
  // An id kept from before the reset therefore cannot come to mean a new instance.
  EXPECT_EQ(world::storeDungeonInstance(new world::DungeonInstance), id + 1) << "a reset does not restart the ids";

  // Descriptions draw from a counter in the same way, each call giving the next number.
  const uint32_t descriptionId = world::nextLocaleDescriptionId();
  EXPECT_EQ(world::nextLocaleDescriptionId(), descriptionId + 1);
}

TEST_F(DungeonTxt, DescriptionsAreFoundByIdUntilTheyAreCleared) {
  world::startDungeonRegistry();
  auto& r = gDungeonRegistry();
  for (uint32_t k = 0; k < 3; ++k) {
    auto* description = new world::LocaleDescription;
    // The id has to be set before the insert, since it is also the key of the table.
    description->id = world::nextLocaleDescriptionId();
    core::hashTableInsert(r.descriptions, description->id, description);
  }
  // Asking for one more id and going back by one gives the id of the third description. The id
  // just drawn belongs to no description, so looking up last + 1 must find nothing.
  const uint32_t last = world::nextLocaleDescriptionId() - 1;
  ASSERT_NE(world::findLocaleDescription(last), nullptr);
  EXPECT_EQ(world::findLocaleDescription(last)->id, last);
  EXPECT_EQ(world::findLocaleDescription(last + 1), nullptr);
  // Set so that the clearing has something to undo: the current id must not outlive the
  // descriptions.
  r.currentDescriptionId = static_cast<int32_t>(last);

  world::clearLocaleDescriptions();
  EXPECT_EQ(r.currentDescriptionId, -1);
  EXPECT_EQ(world::findLocaleDescription(last), nullptr);
  EXPECT_EQ(r.descriptions.count, 0u);
}

// The sample data the game starts with reads without a single line.
TEST(SampleDungeonData, ReadsWithoutALine) {
  // This test runs without the fixture, so it sets up its own system and does its own cleaning up
  // at the end.
  platform::HeadlessSystem system;
  // The game folder is found from the program's file name, so the name is built inside the folder
  // given by VELMORROW_GAME_DIR, which has to be set.
  system.moduleFileName = platform::utf8ToUtf16(std::string(std::getenv("VELMORROW_GAME_DIR")) + "/velmorrow");
  const std::string docs = testing_support::makeTempFolder("sampledocs");
  system.documentsFolder = platform::utf8ToUtf16(docs);
  // The folders must be filled in before the file system is asked for the user folder.
  system.install();
  ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
  world::startDungeonRegistry();
  const auto& r = gDungeonRegistry();
  EXPECT_GE(world::findLocaleIndex(u"mainmenu"), 0);
  EXPECT_GE(r.zones.count, 1u);
  ASSERT_GE(r.cultures.count, 1u);
  for (uint32_t k = 0; k < r.cultures.count; ++k) {
    const world::CultureRecord& culture = *r.cultures.items[k];
    // The lookup is what reads the culture's file, so it has to come before loaded is checked.
    // Getting k back also shows that no earlier culture has the same name.
    EXPECT_EQ(world::findCultureIndex(culture.name.c_str()), static_cast<int32_t>(k));
    EXPECT_TRUE(culture.loaded) << platform::utf16ToUtf8(culture.name);
    // A file with empty sections would count as loaded, so the test also asks for at least one
    // parameter.
    EXPECT_GT(culture.params.count + culture.doors.params.count, 0u);
  }
  // Each message box the system recorded becomes a failure with its text, so a broken data file is
  // named in the test's output.
  for (const auto& box : system.boxes) ADD_FAILURE() << platform::utf16ToUtf8(box.text);
  world::clearDungeonRegistry();
  // The archives are closed before the temporary folder is removed.
  core::gGameFileSystem().closeArchives();
  testing_support::removeFolder(docs);
}

}  // namespace

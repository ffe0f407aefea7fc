// Culture files, read at the first lookup of their culture: the two
// sections in any order, the stops on a bad token, the re-read of a file
// that stopped, and file names that would leave the dungeon folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/world/support/game_folder.h"
#include "world/registry/culture_file.h"
#include "world/registry/data_file_names.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/dungeon_txt.h"

namespace {

using world::gDungeonRegistry;

// The registry is global, so it is emptied before and after each test; otherwise cultures declared
// by one test would be found by the next.
class CultureFile : public world_testing::GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    world::clearDungeonRegistry();
  }
  void TearDown() override {
    world::clearDungeonRegistry();
    GameFolderTest::TearDown();
  }
  // Declares the culture "stone" with that file and writes the file (unless
  // text is null); the declaration itself reads without a line.
  void declare(const std::string& file, const char* text) {
    // Starting from an empty registry puts the culture at index 0 and makes its record unread, so
    // a loop may declare it again for each case.
    world::clearDungeonRegistry();
    write("dungeon", "dungeon.txt", "culture stone \"" + file + "\" \"Stone\" ;\n");
    if (text) write("dungeon", file, text);
    ASSERT_TRUE(world::readDungeonTxt());
    clearLines();
  }
  // Fetched anew at each call, because declare empties the registry and a reference kept across it
  // would point to the earlier record.
  static world::CultureRecord& stone() { return *gDungeonRegistry().cultures.items[0]; }
  // Codes come out in stored order, so the tests can check the order of the statements as well as
  // their presence.
  static std::vector<uint32_t> codes(const world::StyleBlock& block) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < block.params.count; ++k) out.push_back(block.params.items[k]->code);
    return out;
  }
};

TEST_F(CultureFile, OnlyAPortalsSectionLoadsWithEmptyRoomLists) {
  declare("stone.txt", "portals { }\n");
  EXPECT_EQ(world::findCultureIndex(u"STONE"), 0);
  EXPECT_TRUE(stone().loaded);
  EXPECT_EQ(stone().params.count, 0u);
  EXPECT_EQ(stone().doors.params.count, 0u);
  EXPECT_TRUE(lines().empty());
}

// Both rooms sections add to one list and both portals sections to another. The room list reads 19
// for panelwidth, 81 for the trim's width and 20 for panelheight; the door list reads 23 for
// archwidth and 1 for portalStyle.
TEST_F(CultureFile, SectionsComeInAnyOrderAndAddInFileOrder) {
  declare("stone.txt",
          "portals { archwidth = 2.0 ; }\n"
          "rooms { panelwidth = 3.0 ; trim walltop { width = 0.2 ; } }\n"
          "rooms { panelheight = 4.0 ; }\n"
          "portals { portalStyle = lintel ; }\n");
  ASSERT_EQ(world::findCultureIndex(u"stone"), 0);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(codes(stone()), (std::vector<uint32_t>{19, 81, 20}));
  EXPECT_EQ(codes(stone().doors), (std::vector<uint32_t>{23, 1}));
  ASSERT_NE(world::cultureRoomParam(stone(), 19), nullptr);
  EXPECT_FLOAT_EQ(world::cultureRoomParam(stone(), 19)->paramFloat(), 3.0f);
  EXPECT_FLOAT_EQ(world::cultureRoomParam(stone(), 81)->paramFloat(), 0.2f);
  EXPECT_EQ(world::cultureRoomParam(stone(), 23), nullptr) << "door statements are not room parameters";
}

// The index says only that the culture is declared. Whether its file was read through is told by
// loaded, so a caller that needs the parameters has to look at both.
TEST_F(CultureFile, ABadTokenStopsTheReadAndLeavesItUnloaded) {
  struct Case {
    const char* text;
    std::string line;
  } cases[] = {
      {"walls { }", "stone.txt(1): error - invalid culture section:walls"},
      {"rooms ;", "stone.txt(1): error - culture rooms section:;"},
      {"rooms {\n rooms }", "stone.txt(2): error - unknown culture rooms entry:rooms"},
      {"rooms { 5 }", "stone.txt(1): error - unknown culture rooms entry:5"},
      {"portals ( }", "stone.txt(1): error - invalid doors section:("},
      {"portals { trim walltop { width = 0.2 ; } }", "stone.txt(1): error - unknown culture doors entry:trim"},
      {"rooms { trim 5 { } }", "stone.txt(1): error - invalid trim style"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    declare("stone.txt", c.text);
    EXPECT_EQ(world::findCultureIndex(u"stone"), 0) << "found whether or not its file reads";
    EXPECT_FALSE(stone().loaded);
    ASSERT_FALSE(lines().empty());
    // Only the first line is compared, as the case names the token that stopped the read.
    EXPECT_EQ(lines().front(), c.line);
  }
}

TEST_F(CultureFile, TwoLookupsReadTheFileOnce) {
  declare("stone.txt", "rooms { panelwidth = 3.0 ; }\n");
  ASSERT_EQ(world::findCultureIndex(u"stone"), 0);
  // Gone from the folder: a second open would be reported by the file layer.
  remove("dungeon", "stone.txt");
  EXPECT_EQ(world::findCultureIndex(u"Stone"), 0);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(stone().params.count, 1u);
}

TEST_F(CultureFile, AReadThatStoppedIsReadAgainWithoutDuplicates) {
  declare("stone.txt", "rooms { panelwidth = 3.0 ; }\nportals { archwidth = 2.0 ; } bogus\n");
  world::findCultureIndex(u"stone");
  EXPECT_FALSE(stone().loaded);
  // What was read before the bad token stays in the lists even though the culture counts as
  // unloaded.
  EXPECT_EQ(codes(stone()), (std::vector<uint32_t>{19}));
  EXPECT_EQ(codes(stone().doors), (std::vector<uint32_t>{23}));

  world::findCultureIndex(u"stone");
  EXPECT_FALSE(stone().loaded);
  // Without emptying the lists first, the second read would leave 19 twice.
  EXPECT_EQ(codes(stone()), (std::vector<uint32_t>{19})) << "read from the start into empty lists";
  EXPECT_EQ(codes(stone().doors), (std::vector<uint32_t>{23}));
  // One line for each lookup shows that the file was opened and read again.
  EXPECT_EQ(lines(), (std::vector<std::string>(2, "stone.txt(2): error - invalid culture section:bogus")));

  // The corrected file has no portals section, so the empty door list below proves that the 23 of
  // the stopped read is dropped.
  write("dungeon", "stone.txt", "rooms { panelheight = 4.0 ; }\n");
  world::findCultureIndex(u"stone");
  EXPECT_TRUE(stone().loaded);
  EXPECT_EQ(codes(stone()), (std::vector<uint32_t>{20}));
  EXPECT_EQ(stone().doors.params.count, 0u);
}

TEST_F(CultureFile, AMissingFileIsReportedAtEveryLookup) {
  declare("absent.txt", nullptr);
  const std::vector<std::string> once = {"Error - unable to open dungeon file <GAME/dungeon/absent.txt>",
                                         "Unable to find file 'absent.txt'"};
  EXPECT_EQ(world::findCultureIndex(u"stone"), 0);
  EXPECT_EQ(lines(), once);
  EXPECT_EQ(world::findCultureIndex(u"stone"), 0);
  // Two lines for each of two lookups: a missing file is not remembered, and the next lookup tries
  // it again.
  EXPECT_EQ(lines().size(), 4u);
  EXPECT_FALSE(stone().loaded);
  // An undeclared culture gives -1, while a declared one whose file is missing is still found at
  // 0.
  EXPECT_EQ(world::findCultureIndex(u"granite"), -1);
}

TEST_F(CultureFile, ANameLeavingTheDungeonFolderIsRefusedAsMissing) {
  // Each of these files exists where its name leads.
  std::filesystem::create_directories(game_ + "/dungeon/sub");
  write("dungeon", "sub/deep.txt", "portals { }\n");
  testing_support::writeWholeFile(game_ + "/outside.txt", "portals { }\n");
  // The names cover both slashes, a way up, the bare parent folder and a drive prefix. The refusal
  // replaces the line about a file that could not be opened; the line after it is the same as for
  // a missing file.
  for (const char* name : {"sub/deep.txt", "sub\\deep.txt", "../outside.txt", "..", "c:stone.txt"}) {
    SCOPED_TRACE(name);
    declare(name, nullptr);
    EXPECT_EQ(world::findCultureIndex(u"stone"), 0);
    EXPECT_FALSE(stone().loaded);
    EXPECT_EQ(lines(), (std::vector<std::string>{std::string("Error - refused data file name <") + name +
                                                     ">: a data file is named without '/', '\\', ':' or '..'",
                                                 std::string("Unable to find file '") + name + "'"}));
  }
  // Single dots inside a name are allowed; only two in a row are refused.
  EXPECT_TRUE(world::isBareDataFileName(u"stone.v2.txt"));
  EXPECT_FALSE(world::isBareDataFileName(u""));
}

}  // namespace

// The level generators' tool: the generator and area type of kind flags,
// the area connections, and the values of the sample level descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/tool_runner.h"

namespace {

// Runs the levelgen program with one argument string per call and judges it by its exit code, its
// output lines and its error text. Each test gets a temporary folder from SetUp, which run passes
// along and TearDown removes. Exit code 0 stands for success, 1 for a request that fails and 2 for
// wrong usage. The layout tests read the printed lines back, check counts and ranges instead of
// exact positions, then repeat the run with the same seed and expect the same lines.
class LevelgenTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("levelgen"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  using Run = tools_test::ToolRun;
  Run run(const std::string& arguments) { return tools_test::runTool(LEVELGEN_PROGRAM, arguments, folder_); }

  std::string folder_;
};

// The --flags value is read as hexadecimal without a prefix, so 10004000 comes back as 0x10004000,
// and the area's name is then printed as a dash. Flags of 0 still give a type, DUNGEONSTRONGHOLD.
TEST_F(LevelgenTest, AreasNameTheirGeneratorAndType) {
  struct Case {
    std::string arguments, line;
    int exitCode;
  } cases[] = {
      {"--area rAskoCrypt", "area rAskoCrypt flags 0x8000000 generator crypt type DUNGEONSTRONGHOLD", 0},
      {"--area dungeonTemple", "area dungeonTemple flags 0x80000 generator none type DUNGEONTEMPLE", 0},
      {"--area field", "area field flags 0x2 generator none type FIELD", 0},
      {"--flags 10004000", "area - flags 0x10004000 generator outdoor type CAVE", 0},
      {"--flags 6000", "area - flags 0x6000 generator none type CELLAR", 0},
      {"--flags 0", "area - flags 0x0 generator none type DUNGEONSTRONGHOLD", 0},
      // An unknown word is a stronghold, and its converter line an error.
      {"--area bogus", "area bogus flags 0x400000 generator stronghold type DUNGEONSTRONGHOLD", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Run r = run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.errorOutput;
    // The line is compared whole and must be the only one. The bogus area prints its line and
    // still ends with 1, so output alone does not tell success from failure.
    EXPECT_EQ(r.lines, std::vector<std::string>{c.line});
    EXPECT_EQ(r.errorOutput.find("error: ") != std::string::npos, c.exitCode != 0) << r.errorOutput;
  }
}

TEST_F(LevelgenTest, ConnectionsComeOnePairALineInOrder) {
  const Run r = run("--connections");
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  // Stops the test here on a wrong count, since the fixed indexes below would otherwise read past
  // the end or compare the wrong pairs.
  ASSERT_EQ(r.lines.size(), 143u);
  EXPECT_EQ(r.lines.front(), "connection 0x2 0x4");
  // The pairs of 0x2 take the first twenty lines, indexes 0 to 19, and those of 0x4 start at index
  // 20. A pair added or dropped in the first row shifts both checks.
  EXPECT_EQ(r.lines[19], "connection 0x2 0x8000") << "the field's row ends at the mine";
  EXPECT_EQ(r.lines[20], "connection 0x4 0x2000");
  EXPECT_EQ(r.lines.back(), "connection 0x8000 0x1000000");
}

TEST_F(LevelgenTest, DescribeGivesTheSampleDescriptionsValues) {
  const Run crypt = run("--describe crypt.lvl");
  EXPECT_EQ(crypt.exitCode, 0) << crypt.errorOutput;
  // The whole output is compared here, which fixes the order of the eight lines; the shorter
  // checks below rely on it when they read entryText at index 4 and music at index 5.
  EXPECT_EQ(crypt.lines, (std::vector<std::string>{"loaded 1", "levels 3", "metersX 64", "metersZ 64",
                                                   "entryText The air is cold and smells of dust.", "music caveambient",
                                                   "rooms 9", "portals 3"}));
  const Run barrow = run("--describe barrow.lvl");
  EXPECT_EQ(barrow.exitCode, 0) << barrow.errorOutput;
  ASSERT_EQ(barrow.lines.size(), 8u);
  // A dash is printed where a description gives no value, so the line count stays eight.
  EXPECT_EQ(barrow.lines[5], "music -");
  const Run keep = run("--describe stronghold.lvl");
  EXPECT_EQ(keep.exitCode, 0) << keep.errorOutput;
  // The percent sign in the entry text has to come through as it stands, which it would not if the
  // text were used as a print format.
  EXPECT_EQ(keep.lines,
            (std::vector<std::string>{"loaded 1", "levels 5", "metersX 400", "metersZ 400",
                                      "entryText The gate slams shut behind you. 100% of the way out is through.",
                                      "music caveambient", "rooms 9", "portals 3"}));
  const Run mine = run("--describe mine.lvl");
  EXPECT_EQ(mine.exitCode, 0) << mine.errorOutput;
  ASSERT_EQ(mine.lines.size(), 8u);
  EXPECT_EQ(mine.lines[4], "entryText Old timbers creak overhead.");
  const Run woods = run("--describe woods.lvl");
  EXPECT_EQ(woods.exitCode, 0) << woods.errorOutput;
  ASSERT_EQ(woods.lines.size(), 8u);
  EXPECT_EQ(woods.lines[4], "entryText -");
}

TEST_F(LevelgenTest, AMissingDescriptionIsAnError) {
  const Run r = run("--describe nowhere.lvl");
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_FALSE(r.lines.empty());
  // A failed load still reports itself on the normal output, as loaded 0, besides the error text
  // and the exit code.
  EXPECT_EQ(r.lines[0], "loaded 0");
  EXPECT_NE(r.errorOutput.find("error: Unable to find file 'nowhere.lvl'"), std::string::npos) << r.errorOutput;
}

TEST_F(LevelgenTest, ALocaleWithoutAGeneratedLevelIsAnError) {
  const Run r = run("--locale wizardkeep --seed 3");
  EXPECT_EQ(r.exitCode, 1);
  // Nothing may be printed before the failure, so a caller cannot take part of a level for a whole
  // one.
  EXPECT_TRUE(r.lines.empty());
  EXPECT_NE(r.errorOutput.find("error: "), std::string::npos);
  // A flags value that is not hexadecimal is a failed request and gives 1, while no arguments at
  // all is wrong usage and gives 2.
  EXPECT_EQ(run("--flags zz").exitCode, 1);
  EXPECT_EQ(run("").exitCode, 2) << "usage";
}

TEST_F(LevelgenTest, ACryptIsLaidOutLevelByLevelTheSameForTheSameSeed) {
  const Run a = run("--locale raskoCrypt --seed 11 --levels --units");
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  ASSERT_FALSE(a.lines.empty());
  EXPECT_EQ(a.lines[0], "locale raskoCrypt generator crypt name \"CRYPT TEST\"");
  int levels = 0, grids = 0, levelCount = 0, stairsDown = 0;
  for (const std::string& line : a.lines) {
    if (line.rfind("level ", 0) == 0) {
      ++levels;
      // Each level line carries the total after " of ", and the 4 skips those four characters. The
      // total is held against the number of level lines once the loop is done.
      levelCount = std::stoi(line.substr(line.find(" of ") + 4));
    }
    if (line.rfind("grid ", 0) == 0) {
      ++grids;
      int w = 0, h = 0, randomness = 0, sparseness = 0, loops = 0, rooms = 0;
      // All six numbers must be read, or the range checks below would pass judgement on the zeros
      // set above. The assertion also ends the test if the line's wording changes.
      ASSERT_EQ(std::sscanf(line.c_str(), "grid %d %d randomness %d sparseness %d loops %d rooms %d", &w, &h,
                            &randomness, &sparseness, &loops, &rooms),
                6)
          << line;
      EXPECT_TRUE(w >= 10 && w <= 20 && h >= 10 && h <= 20) << line;
      EXPECT_TRUE(randomness >= 40 && randomness <= 60 && sparseness >= 6 && sparseness <= 12) << line;
      EXPECT_TRUE(loops >= 60 && loops <= 90) << line;
      // Both divisions drop the remainder, one after the other. A grid of 15 by 13 has 195 cells,
      // half of that is 97, and 97 / 25 gives 3 rooms; 10 by 10 gives 2 and 20 by 20 gives 8.
      EXPECT_EQ(rooms, (w * h / 2) / 25) << line;
    }
    // Type 428 is counted as the stairs down. Every level but the last needs one, so a crypt of
    // three levels must show two.
    if (line.find(" type 428 ") != std::string::npos) ++stairsDown;
    EXPECT_EQ(line.find(" none -"), std::string::npos) << "a portal leads nowhere: " << line;
  }
  EXPECT_GE(levelCount, 3);
  EXPECT_EQ(levels, levelCount) << "--levels goes down through every level";
  EXPECT_EQ(grids, levelCount);
  EXPECT_EQ(stairsDown, levelCount - 1);
  EXPECT_EQ(run("--locale raskoCrypt --seed 11 --levels --units").lines, a.lines);
  // A different seed must change something in the output; without this, a generator that ignored
  // its seed would pass the line above.
  EXPECT_NE(run("--locale raskoCrypt --seed 12 --levels --units").lines, a.lines);
  const Run first = run("--locale raskoCrypt --seed 11");
  int firstLevels = 0;
  // The comparison is true only where the line begins with the word, and each true adds 1.
  for (const std::string& line : first.lines) firstLevels += line.rfind("level ", 0) == 0;
  EXPECT_EQ(firstLevels, 1) << "without --levels only the first";
}

TEST_F(LevelgenTest, ADungeonIsLaidOutLevelByLevelTheSameForTheSameSeed) {
  const Run a = run("--locale raskodungeon --seed 5 --levels --units");
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  ASSERT_FALSE(a.lines.empty());
  EXPECT_EQ(a.lines[0], "locale raskodungeon generator dungeon name \"DUNGEON TEST\"");
  int levels = 0, levelCount = 0, stairsDown = 0, grids = 0;
  for (const std::string& line : a.lines) {
    if (line.rfind("level ", 0) == 0) {
      ++levels;
      levelCount = std::stoi(line.substr(line.find(" of ") + 4));
    }
    if (line.rfind("grid ", 0) == 0) {
      int w = 0, h = 0, regions = 0;
      // A dungeon's grid line has other fields than a crypt's: the size is followed by a number of
      // regions, so three values are expected.
      ASSERT_EQ(std::sscanf(line.c_str(), "grid %d %d regions %d", &w, &h, &regions), 3) << line;
      // The first level's grid is drawn smaller than the later ones may be.
      if (grids++ == 0) {
        EXPECT_TRUE(w >= 12 && w <= 15 && h >= 12 && h <= 15) << line;
      }
      // The wider range holds for the first grid too, since 12 to 15 lies inside 10 to 20.
      EXPECT_TRUE(w >= 10 && w <= 20 && h >= 10 && h <= 20) << line;
      EXPECT_GT(regions, 0) << line;
    }
    if (line.find(" type 428 ") != std::string::npos) ++stairsDown;
    EXPECT_EQ(line.find(" none -"), std::string::npos) << "a portal leads nowhere: " << line;
  }
  EXPECT_GE(levelCount, 1);
  EXPECT_EQ(levels, levelCount);
  // A dungeon may have a single level, unlike the crypt above with its three or more; it then must
  // have no stairs down at all.
  EXPECT_EQ(stairsDown, levelCount - 1);
  EXPECT_EQ(run("--locale raskodungeon --seed 5 --levels --units").lines, a.lines);
  EXPECT_NE(run("--locale raskodungeon --seed 6 --levels --units").lines, a.lines);
}

TEST_F(LevelgenTest, AMineIsLaidOutWholeWithEveryDoorwayJoined) {
  const Run a = run("--locale oldmine --seed 5");
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  // The grid is read from the third line by its index, so at least three lines have to be there.
  ASSERT_GE(a.lines.size(), 3u);
  EXPECT_EQ(a.lines[0], "locale oldmine generator mine name \"MINE TEST\"");
  int w = 0, h = 0, randomness = 0, sparseness = 0, loops = 0, rooms = 0;
  ASSERT_EQ(std::sscanf(a.lines[2].c_str(), "grid %d %d randomness %d sparseness %d loops %d rooms %d", &w, &h,
                        &randomness, &sparseness, &loops, &rooms),
            6)
      << a.lines[2];
  EXPECT_TRUE(w >= 30 && w <= 60 && h >= 30 && h <= 60) << a.lines[2];
  EXPECT_TRUE(randomness >= 10 && randomness <= 30 && sparseness >= 15 && sparseness <= 20) << a.lines[2];
  EXPECT_TRUE(loops >= 80 && loops <= 100) << a.lines[2];
  // The same double rounding as for a crypt, but with 36 cells to a room: a 30 by 30 grid gives
  // 450 / 36 = 12, and a 60 by 60 one gives 1800 / 36 = 50.
  EXPECT_EQ(rooms, (w * h / 2) / 36);
  int chambers = 0, doorways = 0;
  for (const std::string& line : a.lines) {
    if (line.rfind("room ", 0) == 0) {
      ++chambers;
      EXPECT_NE(line.find(" type 4 "), std::string::npos) << line;
      EXPECT_NE(line.find(" 3.000 "), std::string::npos) << "3 m high: " << line;
    }
    if (line.rfind("portal ", 0) == 0) {
      ++doorways;
      EXPECT_EQ(line.find(" none -"), std::string::npos) << "a doorway leads nowhere: " << line;
      EXPECT_NE(line.find(" width 6.000 height 3.000 "), std::string::npos) << line;
    }
  }
  EXPECT_GT(chambers, 1);
  // Joining n chambers into one whole takes at least n - 1 doorways; loops may add more, so there
  // is no upper limit here.
  EXPECT_GE(doorways, chambers - 1);
  EXPECT_EQ(run("--locale oldmine --seed 5").lines, a.lines);
}

TEST_F(LevelgenTest, AStrongholdOpensItsMainPathUpToTheRoomsAsked) {
  const Run a = run("--locale blackkeep --seed 3 --open main --rooms 5");
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  // Lines up to index 4 are read by position below: the locale first, then three messages from
  // index 2 on, whose order is part of what is tested.
  ASSERT_GE(a.lines.size(), 5u);
  EXPECT_EQ(a.lines[0], "locale blackkeep generator stronghold name \"The Black Keep\"");
  EXPECT_EQ(a.lines[2], "message The gate slams shut behind you. 100% of the way out is through.");
  EXPECT_EQ(a.lines[3].rfind("message This dungeon runs deep. Maybe ", 0), 0u) << a.lines[3];
  EXPECT_EQ(a.lines[4], "message You have a new quest");
  int rooms = 0, entries = 0, mainPortals = 0;
  for (const std::string& line : a.lines) {
    if (line.rfind("room ", 0) == 0) ++rooms;
    // R0 is the entry and must be printed once, as type 0. The space after the 0 keeps other types
    // that begin with that digit from matching.
    if (line.rfind("room R0 type 0 ", 0) == 0) {
      ++entries;
      EXPECT_NE(line.find(" size 24.000 "), std::string::npos) << line;
    }
    if (line.rfind("portal ", 0) == 0 && line.find(" main") != std::string::npos) ++mainPortals;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_GE(rooms, 1);
  // One opening may build a whole group of rooms (a spiral stair of up to
  // 30, a cluster of up to 31) past the number asked.
  EXPECT_LE(rooms, 5 + 30);
  EXPECT_GE(mainPortals, 1);
  EXPECT_EQ(run("--locale blackkeep --seed 3 --open main --rooms 5").lines, a.lines);
  // An unknown word for --open and a room limit of 0 are both refused as wrong usage, before any
  // question of what the level holds.
  EXPECT_EQ(run("--locale blackkeep --seed 3 --open some").exitCode, 2);
  EXPECT_EQ(run("--locale blackkeep --seed 3 --rooms 0").exitCode, 2);
}

TEST_F(LevelgenTest, OpenAllWalksTheOutdoorChainWhole) {
  // The forest marks no main path: opening only that leaves the arrival room.
  const Run first = run("--locale raskoforest --seed 5 --open main");
  ASSERT_EQ(first.exitCode, 0) << first.errorOutput;
  int rooms = 0, nowhere = 0;
  for (const std::string& line : first.lines) {
    // Both counts add the truth of a comparison, so one line adds at most 1 to each.
    rooms += line.rfind("room ", 0) == 0;
    nowhere += line.find(" none -") != std::string::npos;
  }
  EXPECT_EQ(rooms, 1) << "only the arrival room";
  EXPECT_EQ(nowhere, 1);

  const Run a = run("--locale raskoforest --seed 5 --units --open all");
  ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
  ASSERT_FALSE(a.lines.empty());
  EXPECT_EQ(a.lines[0], "locale raskoforest generator outdoor name \"FOREST TEST\"");
  // Width and depth by room number, filled from the room lines and looked up by the unit lines.
  // This needs a room's line to come before those of its units; the assertion on the lookup below
  // stops the test if it does not.
  std::map<int, std::pair<float, float>> sizes;
  // The two room numbers start out different, so a run without rooms and treasure cannot pass for
  // one whose treasure lies in the last room.
  int portals = 0, treasures = 0, lastRoom = -1, treasureRoom = -2;
  for (const std::string& line : a.lines) {
    int room = -1, type = -1, level = -1;
    float w = 0, h = 0, d = 0;
    // Only a room line gives all six values; on any other the reading stops at the first word. The
    // height has to be read to reach the depth, but is not checked.
    if (std::sscanf(line.c_str(), "room R%d type %d level %d size %f %f %f", &room, &type, &level, &w, &h, &d) == 6) {
      EXPECT_EQ(type, 27) << line;
      EXPECT_TRUE(w >= 72.0f && w <= 144.0f && d >= 72.0f && d <= 144.0f) << line;
      sizes[room] = {w, d};
      lastRoom = std::max(lastRoom, room);
    }
    if (line.rfind("portal ", 0) == 0) {
      ++portals;
      EXPECT_EQ(line.find(" none -"), std::string::npos) << "a portal leads nowhere: " << line;
    }
    if (std::sscanf(line.c_str(), "unit R%d type %d", &room, &type) == 2) {
      float x = 0, y = 0, z = 0;
      const size_t at = line.find(" at ");
      ASSERT_NE(at, std::string::npos) << line;
      // Reading starts at the word "at", so the fields between the type and the position do not
      // matter.
      ASSERT_EQ(std::sscanf(line.c_str() + at, " at %f %f %f", &x, &y, &z), 3) << line;
      ASSERT_TRUE(sizes.count(room)) << line;
      EXPECT_TRUE(x >= 0.0f && x <= sizes[room].first && z >= 0.0f && z <= sizes[room].second) << line;
      // The category's item in its chest is the oasis's treasure.
      if (type == 256) {
        ++treasures;
        treasureRoom = room;
      }
    }
  }
  EXPECT_TRUE(sizes.size() >= 2 && sizes.size() <= 4) << sizes.size();
  // In a chain each room after the first adds one portal, so two to four rooms have one to three.
  // A side branch closing a loop would show up as one too many.
  EXPECT_EQ(portals, static_cast<int>(sizes.size()) - 1);
  EXPECT_EQ(treasures, 1);
  EXPECT_EQ(treasureRoom, lastRoom) << "the treasure lies in the goal room";
  EXPECT_EQ(run("--locale raskoforest --seed 5 --units --open all").lines, a.lines);
  EXPECT_NE(run("--locale raskoforest --seed 6 --units --open all").lines, a.lines);
  EXPECT_EQ(run("--locale raskoforest --seed 5 --open some").exitCode, 2);
}

// Past the entry every corridor piece has the width of the class asked
// for, and the main path runs on through the groups of rooms.
TEST_F(LevelgenTest, AStrongholdKeepsTheSizeClassAskedAndGoesOnThroughItsGroups) {
  struct Case {
    const char* sizeClass;
    const char* width;  // a corridor piece's cross-section
  };
  for (const Case c : {Case{"1", " width 1.500 "}, Case{"16", " width 12.000 "}}) {
    // Kept in one string so that the repeated run at the end of the loop uses exactly the same
    // arguments.
    const std::string args =
        std::string("--locale blackkeep --seed 4 --open main --rooms 60 --size-class ") + c.sizeClass;
    const Run a = run(args);
    ASSERT_EQ(a.exitCode, 0) << a.errorOutput;
    int rooms = 0, openEnds = 0;
    std::set<int> types;
    for (const std::string& line : a.lines) {
      if (line.rfind("room ", 0) == 0) {
        ++rooms;
        types.insert(std::atoi(line.c_str() + line.find(" type ") + 6));
      }
      // Picks the openings that start at floor level and are not 1.7 m wide. Those must have the
      // class's width, 1.5 m for class 1 and 12 m for class 16; the 1.7 m ones keep their width
      // whatever the class.
      if (line.rfind("portal ", 0) == 0 && line.find(" sill 0.000") != std::string::npos &&
          line.find(" width 1.700 ") == std::string::npos) {
        ++openEnds;
        EXPECT_NE(line.find(c.width), std::string::npos) << c.sizeClass << ": " << line;
      }
    }
    // Fewer than 60 would mean the main path ended early. There is no upper limit, because the
    // last opening may build a whole group at once.
    EXPECT_GE(rooms, 60) << c.sizeClass;
    // Without this the width check would pass just as well when no opening had been looked at.
    EXPECT_GT(openEnds, 0) << c.sizeClass;
    int groupKinds = 0;
    // The types come from a set, so this counts different kinds and not rooms: types 0, 4, 9 and
    // 21 give 3, however many rooms there are of each.
    for (int t : types) groupKinds += (t >= 7 && t <= 18) || t == 21 || t == 4;
    EXPECT_GE(groupKinds, 2) << c.sizeClass;
    EXPECT_EQ(run(args).lines, a.lines) << c.sizeClass;
  }
  // Size classes are not a free number: 1 and 16 are accepted, while 3 is refused as wrong usage.
  EXPECT_EQ(run("--locale blackkeep --seed 4 --size-class 3").exitCode, 2);
}

}  // namespace

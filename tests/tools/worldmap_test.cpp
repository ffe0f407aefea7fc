// The world-map tool over the built game folder: its mask and site lines,
// the dagger boxes for a screen, and the picture line with its PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/tool_runner.h"

namespace {

class WorldmapToolTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("worldmap"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  using Run = tools_test::ToolRun;
  // The arguments go in as one string, so a caller has to quote any path inside it, as the picture
  // test does.
  Run run(const std::string& arguments) { return tools_test::runTool(WORLDMAP_PROGRAM, arguments, folder_); }

  std::string folder_;
};

// Groups 1 to 6 are index, x, y, kind, zone and reward; 7 is the whole optional box, 8 and 9 its
// left and right, 10 and 11 its top and bottom. A new group would shift the numbers the test uses.
// The top may be negative, since a site near y=0 has a box reaching above the screen. The story's
// line break is matched as a backslash and an n, which keeps each site on one line.
const std::regex kSiteLine(
    R"re(site (\d+) x=(\d+) y=(\d+) u=[0-9.e-]+ v=[0-9.e-]+ kind=(0|3|4|7|10|11|14|17|18) )re"
    R"re(zone=(raskodungeon|raskoforest) reward=(43[1-6]) place="[^"]+" location="Location : [^"]+" )re"
    R"re(story="[^"]+\\nThey [^"]+\." goal="[^"]+"( box=(\d+)\.\.(\d+),(-?\d+)\.\.(-?\d+))?)re");

TEST_F(WorldmapToolTest, SitesOfASeedWithTheirBoxes) {
  const Run r = run("--seed 3 --screen 1024x768");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_GE(r.lines.size(), 9u);
  EXPECT_EQ(r.lines[0], "mask 1024x1024 usable=684");
  EXPECT_LE(r.lines.size(), 13u);
  for (size_t i = 1; i < r.lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.lines[i], m, kSiteLine)) << r.lines[i];
    // Sites are numbered from 0 in the order printed, one behind their line index.
    EXPECT_EQ(std::stoul(m[1]), i - 1);
    const int x = std::stoi(m[2]), y = std::stoi(m[3]);
    // X = trunc(1024 x / 1024), Y = trunc(768 y / 684).
    EXPECT_EQ(std::stoi(m[8]), x);
    EXPECT_EQ(std::stoi(m[9]), x + 16);
    // The cast drops the fraction: y=148 gives 768 * 148 / 684 = 166.17, so the bottom is 166 and
    // the top, 32 higher up, is 134.
    EXPECT_EQ(std::stoi(m[11]), static_cast<int>(768.0f * (static_cast<float>(y) / 684.0f)));
    EXPECT_EQ(std::stoi(m[10]), std::stoi(m[11]) - 32);
  }
  // The same seed gives the same world.
  EXPECT_EQ(run("--seed 3 --screen 1024x768").lines, r.lines);
  // Without this, a tool that ignored --seed would still pass the repeat check above.
  EXPECT_NE(run("--seed 4 --screen 1024x768").lines, r.lines);
}

// Sites worked out apart from the game's code, by a separate rendition of
// the channel's steps and the placement, kind, reward and word draws over
// the built mask (white, green, yellow and black quarters).
TEST_F(WorldmapToolTest, SeedsGiveTheirGoldenSites) {
  // Each entry in starts is only the beginning of a site's line. A short one such as "site 1 x=881
  // y=494 " fixes just the position, and its closing space stops y=49 from matching y=494.
  struct Golden {
    const char* seed;
    std::vector<std::string> starts;
  };
  // In the longer entries u is x / 1024 and v is y / 684: for the first site 161 / 1024 = 0.157227
  // and 148 / 684 = 0.216374.
  const Golden goldens[] = {
      {"1",
       {"site 0 x=161 y=148 u=0.157227 v=0.216374 kind=11 zone=raskoforest reward=433 place=\"Deep Weald of Lost "
        "Souls\" "
        "location=\"Location : A snowy forest and the dungeons below\" story=\"Undead were seen pillaging farmers in "
        "the area.\\nThey plundered a great hoard.\" goal=\"A weapon of great power\"",
        "site 1 x=881 y=494 ", "site 2 x=654 y=322 ", "site 3 x=207 y=499 ", "site 4 x=405 y=322 ",
        "site 5 x=85 y=318 ",
        "site 6 x=188 y=659 u=0.183594 v=0.96345 kind=18 zone=raskoforest reward=432 "
        "place=\"Whispering Wilderness of Nightmares\"",
        "site 7 x=853 y=159 ",
        "site 8 x=789 y=362 u=0.770508 v=0.52924 kind=4 zone=raskoforest reward=432 "
        "place=\"Mysterious Coppice of Nightmares\""}},
      {"2",
       {"site 0 x=289 y=601 u=0.282227 v=0.878655 kind=17 zone=raskoforest reward=431 place=\"Haunted Wasteland of "
        "Death\"",
        "site 1 x=933 y=212 u=0.911133 v=0.309942 kind=0 zone=raskodungeon reward=432 place=\"Haunted Lair of Doom\"",
        "site 2 x=840 y=212 ", "site 3 x=471 y=613 ", "site 4 x=496 y=312 ", "site 5 x=898 y=291 ",
        "site 6 x=21 y=157 ", "site 7 x=964 y=334 ",
        "site 8 x=107 y=80 u=0.104492 v=0.116959 kind=11 zone=raskoforest reward=432 place=\"Cursed Glade of "
        "Darkness\" location=\"Location : A snowy forest and the dungeons below\" story=\"Rogues were seen killing "
        "and terrorizing the border lands.\\nThey murdered innocents and stole valuables.\""}},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.seed);
    const Run r = run(std::string("--seed ") + g.seed);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    // The extra line is the mask line. An exact count catches a surplus site and keeps the index
    // below in range.
    ASSERT_EQ(r.lines.size(), g.starts.size() + 1);
    // A line shorter than its expected start is compared as it is and fails, because substr stops
    // at the end of the string.
    for (size_t i = 0; i < g.starts.size(); ++i) EXPECT_EQ(r.lines[i + 1].substr(0, g.starts[i].size()), g.starts[i]);
  }
}

TEST_F(WorldmapToolTest, ThePictureLineAndItsFile) {
  const std::string png = folder_ + "/map.png";
  const Run r = run("--seed 2 --picture '" + png + "' --size 256x256");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  ASSERT_FALSE(r.lines.empty());
  std::smatch m;
  const std::regex picture(
      R"re(picture pixels=65536 land=(\d+) mountain=(\d+) forest=(\d+) offset=-?\d+ mountainLimit=\d+ )re"
      R"re(forestLimit=\d+ icons=(\d+),(\d+),(\d+),(\d+),(\d+),(\d+))re");
  // The picture line is the last one printed. The match keeps iterators into that string, so r
  // must outlive m.
  ASSERT_TRUE(std::regex_match(r.lines.back(), m, picture)) << r.lines.back();
  // Groups 1 to 3 are pixel counts out of 256 * 256 = 65536, so land between 0.5 and 0.7 means
  // about 32768 to 45875 pixels.
  const double land = std::stod(m[1]) / 65536.0;
  EXPECT_GE(land, 0.5);
  EXPECT_LE(land, 0.7);
  EXPECT_LE(std::stod(m[2]) / 65536.0, 0.25);
  EXPECT_GE(std::stoi(m[4]), 1) << "villages";
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  // A picture with no power-of-two side stays empty.
  const Run odd = run("--seed 2 --picture '" + png + "' --size 100x60");
  // A size that cannot be drawn is not an argument error: the exit code stays 0 and the line still
  // counts 100 * 60 = 6000 pixels.
  ASSERT_EQ(odd.exitCode, 0) << odd.errorOutput;
  EXPECT_EQ(odd.lines.back(),
            "picture pixels=6000 land=0 mountain=0 forest=0 offset=0 mountainLimit=0 forestLimit=0 "
            "icons=0,0,0,0,0,0");
}

TEST_F(WorldmapToolTest, BadArgumentsShowTheUsage) {
  // No arguments, a seed that is not a number, a size without the x separator, and an unknown
  // option. The last two carry a valid seed, so the refusal must come from the other option.
  for (const char* arguments : {"", "--seed x1", "--seed 1 --screen 10by10", "--seed 1 --bogus 2"}) {
    SCOPED_TRACE(arguments);
    const Run r = run(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errorOutput.find("usage: worldmap"), std::string::npos);
  }
}

}  // namespace

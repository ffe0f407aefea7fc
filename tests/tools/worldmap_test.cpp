// The world-map tool over the built game folder: its mask and site lines,
// the dagger boxes for a screen, and the picture line with its PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

class WorldmapToolTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("worldmap"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  struct Run {
    int exitCode;
    std::vector<std::string> lines;
    std::string errorOutput;
  };
  Run run(const std::string& arguments) {
    const std::string command = std::string("exec '") + WORLDMAP_PROGRAM + "' --game '" +
                                std::getenv("VELMORROW_GAME_DIR") + "' " + arguments + " > '" + folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    std::vector<std::string> lines;
    std::istringstream in(testing_support::readWholeFile(folder_ + "/out.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return {result.exitCode, lines, result.errorOutput};
  }

  std::string folder_;
};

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
    EXPECT_EQ(std::stoul(m[1]), i - 1);
    const int x = std::stoi(m[2]), y = std::stoi(m[3]);
    // X = trunc(1024 x / 1024), Y = trunc(768 y / 684).
    EXPECT_EQ(std::stoi(m[8]), x);
    EXPECT_EQ(std::stoi(m[9]), x + 16);
    EXPECT_EQ(std::stoi(m[11]), static_cast<int>(768.0f * (static_cast<float>(y) / 684.0f)));
    EXPECT_EQ(std::stoi(m[10]), std::stoi(m[11]) - 32);
  }
  // The same seed gives the same world.
  EXPECT_EQ(run("--seed 3 --screen 1024x768").lines, r.lines);
  EXPECT_NE(run("--seed 4 --screen 1024x768").lines, r.lines);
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
  ASSERT_TRUE(std::regex_match(r.lines.back(), m, picture)) << r.lines.back();
  const double land = std::stod(m[1]) / 65536.0;
  EXPECT_GE(land, 0.5);
  EXPECT_LE(land, 0.7);
  EXPECT_LE(std::stod(m[2]) / 65536.0, 0.25);
  EXPECT_GE(std::stoi(m[4]), 1) << "villages";
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  // A picture with no power-of-two side stays empty.
  const Run odd = run("--seed 2 --picture '" + png + "' --size 100x60");
  ASSERT_EQ(odd.exitCode, 0) << odd.errorOutput;
  EXPECT_EQ(odd.lines.back(),
            "picture pixels=6000 land=0 mountain=0 forest=0 offset=0 mountainLimit=0 forestLimit=0 "
            "icons=0,0,0,0,0,0");
}

TEST_F(WorldmapToolTest, BadArgumentsShowTheUsage) {
  for (const char* arguments : {"", "--seed x1", "--seed 1 --screen 10by10", "--seed 1 --bogus 2"}) {
    SCOPED_TRACE(arguments);
    const Run r = run(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errorOutput.find("usage: worldmap"), std::string::npos);
  }
}

}  // namespace

// The unit probe over the game folder's sample database: units arrive at the
// pump with their class, die only in the flush, and ids go on after a reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"

namespace {

class UnitprobeTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("unitprobe"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  struct Run {
    int exitCode;
    std::string output, errorOutput;
  };
  // The probe with its standard output kept in a file.
  Run run(const std::string& script) {
    testing_support::writeWholeFile(folder_ + "/script.txt", script);
    const std::string command = std::string("exec '") + UNITPROBE_PROGRAM + "' --game '" +
                                std::getenv("VELMORROW_GAME_DIR") + "' --script '" + folder_ + "/script.txt' > '" +
                                folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    return {result.exitCode, testing_support::readWholeFile(folder_ + "/out.txt"), result.errorOutput};
  }

  std::string folder_;
};

// The count lines, the slots that hold a unit and slots 1 to 3 either way.
std::string firstSlots(const std::string& out) {
  std::string kept;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    if (line.rfind("count=", 0) == 0 || line.find("class=none") == std::string::npos || line.rfind("id=1 ", 0) == 0 ||
        line.rfind("id=2 ", 0) == 0 || line.rfind("id=3 ", 0) == 0) {
      kept += line + "\n";
    }
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

TEST_F(UnitprobeTest, UnitsArriveAtThePumpAndDieInTheFlush) {
  const auto result =
      run("create kChest\n"
          "create kPotionHealth reason 9 holder 1\n"
          "print\n"
          "pump\n"
          "print\n"
          "release 1\n"
          "pump\n"
          "print\n"
          "flush\n"
          "pump\n"
          "flush\n"
          "print\n"
          "reset\n"
          "create kGolemRock\n"
          "pump\n"
          "print\n");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  EXPECT_EQ(firstSlots(result.output),
            "count=0\n"
            "count=16\nid=1 class=ContainerUnit kind=47 type=255\nid=2 class=ItemUnit kind=21 type=71\n"
            "id=3 class=none\n"
            "count=16\nid=1 class=ContainerUnit kind=47 type=255\nid=2 class=ItemUnit kind=21 type=71\n"
            "id=3 class=none\n"
            "count=16\nid=1 class=none\nid=2 class=none\nid=3 class=none\n"
            "count=18\nid=1 class=none\nid=2 class=none\nid=3 class=CreatureUnit kind=39 type=161\n");
}

TEST_F(UnitprobeTest, RefusedLinesAreReportedAndTheRestRuns) {
  const auto result = run("create kNoSuchThing\ncreate kChest level x\nfly\ncreate kChest\npump\nprint\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorOutput.find("no unit type -1"), std::string::npos) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("line 2 not understood"), std::string::npos);
  EXPECT_NE(result.errorOutput.find("line 3 not understood: fly"), std::string::npos);
  EXPECT_NE(result.output.find("id=1 class=ContainerUnit"), std::string::npos) << result.output;
}

}  // namespace

// VELMORROW_SPAWN in the gate hall: the units it asks for are created and
// drawn (the frame's draw count, from VELMORROW_FRAME_STATS, grows by at
// least one a unit), and a type the database does not know is logged and
// puts nothing in the room.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

struct GameRun {
  std::string docs = testing_support::makeTempFolder("spawnhook");
  ~GameRun() { testing_support::removeFolder(docs); }
  std::string log() const { return testing_support::readWholeFile(docs + "/Velmorrow/system0.txt"); }
  // The draws of frame `frame` in the stats file; -1 when it has no such line.
  int drawsAt(int frame) const {
    std::istringstream lines(testing_support::readWholeFile(docs + "/stats.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string head, figure;
      int n = 0, draws = -1;
      if (words >> head >> n >> figure >> draws && head == "frame" && n == frame && figure == "draws") return draws;
    }
    return -1;
  }
};

testing_support::ChildResult play(const GameRun& run, const std::string& spawn) {
  const std::string script = run.docs + "/events.txt";
  testing_support::writeWholeFile(script, "60 close\n61 key Escape down\n");
  std::vector<std::string> environment = {"XDG_DOCUMENTS_DIR=" + run.docs,
                                          "VELMORROW_NONINTERACTIVE=1",
                                          "SDL_VIDEODRIVER=offscreen",
                                          "ALSOFT_DRIVERS=null",
                                          "VELMORROW_EVENTS=" + script,
                                          "VELMORROW_FRAME_STEP=0.0625",
                                          "VELMORROW_SEED=1",
                                          "VELMORROW_FRAME_STATS=" + run.docs + "/stats.txt"};
  if (!spawn.empty()) environment.push_back("VELMORROW_SPAWN=" + spawn);
  return testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=640", "Height=480", "3rdPersonCamera=1"},
      environment);
}

TEST(SpawnHookSmoke, TenSkeletonsAreDrawnAndAnUnknownTypeIsLoggedAndSkipped) {
  GameRun plain, spawned, unknown;
  ASSERT_EQ(play(plain, "").exitCode, 0);
  ASSERT_EQ(play(spawned, "2:kSkeletonSword:10").exitCode, 0);
  ASSERT_EQ(play(unknown, "2:kNoSuchUnit:10").exitCode, 0);
  const int base = plain.drawsAt(50);
  ASSERT_GT(base, 0);
  EXPECT_GE(spawned.drawsAt(50), base + 10);
  EXPECT_EQ(unknown.drawsAt(50), base);
  EXPECT_NE(unknown.log().find("VELMORROW_SPAWN: no unit type kNoSuchUnit"), std::string::npos) << unknown.log();
  EXPECT_EQ(spawned.log().find("VELMORROW_SPAWN"), std::string::npos) << spawned.log();
}

}  // namespace

// The real program from the attract start: screen 7 opened by the hook
// shows its daggers, the `map` command draws the generated picture over the
// backdrop, and a press on the dagger the worldmap tool gives for the seed
// starts the game at that site.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

testing_support::ChildResult runAttract(const std::string& docs, const std::string& events, const std::string& captures,
                                        const std::string& console = "") {
  testing_support::writeWholeFile(docs + "/events.txt", events);
  testing_support::writeWholeFile(docs + "/console.txt", console);
  return testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CONSOLE=" + docs + "/console.txt", "VELMORROW_CAPTURE=" + captures, "VELMORROW_OPEN_SCREEN=20:7"});
}

// The tool's standard output for the seed on a 1024 x 768 screen.
std::string toolOutput() {
  const std::string command =
      std::string(WORLDMAP_PROGRAM) + " --game " + testing_support::builtGameFolder() + " --seed 1 --screen 1024x768";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Each site's dagger box as fractions of a 1024 x 768 frame.
std::vector<smoke::Region> daggerBoxes(const std::string& tool) {
  std::vector<smoke::Region> boxes;
  const std::regex box(R"re(box=(\d+)\.\.(\d+),(-?\d+)\.\.(-?\d+))re");
  for (auto it = std::sregex_iterator(tool.begin(), tool.end(), box); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    boxes.push_back({std::stoi(m[1]) / 1024.0, std::stoi(m[3]) / 768.0, (std::stoi(m[2]) + 1) / 1024.0,
                     (std::stoi(m[4]) + 1) / 768.0});
  }
  return boxes;
}

bool reddish(const smoke::Rgb& c) { return c[0] > c[1] + 20 && c[0] > c[2] + 20; }

TEST(WorldMapSmoke, TheMapShowsItsDaggersAndTheMapCommandDrawsThePicture) {
  const std::vector<smoke::Region> boxes = daggerBoxes(toolOutput());
  ASSERT_GE(boxes.size(), 8u);
  const std::string docs = testing_support::makeTempFolder("worldmap-smoke");
  const std::string menu = docs + "/menu.png", map = docs + "/map.png", drawn = docs + "/drawn.png";
  // The console's "map" draws the picture; the map is open over the main menu.
  const auto r =
      runAttract(docs, "90 close\n91 key Escape down\n", "15:" + menu + ",40:" + map + ",80:" + drawn, "55 map\n");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels before(menu), opened(map), after(drawn);
  ASSERT_EQ(opened.width(), 1024) << r.errorOutput;
  ASSERT_EQ(after.width(), 1024) << r.errorOutput;
  // A red dagger stands in every box the tool gives for the seed, and in none
  // before the map (but where the main menu's logo, red itself, lies).
  for (const smoke::Region& box : boxes) {
    if (box.top * 768 > 310) EXPECT_FALSE(reddish(before.regionMean(box)));
    EXPECT_TRUE(reddish(opened.regionMean(box))) << box.left * 1024 << "," << box.bottom * 768;
  }
  // The backdrop is blue; the generated picture is land and paper.
  const smoke::Region middle{0.05, 0.1, 0.7, 0.9};
  const smoke::Rgb backdrop = opened.regionMean(middle), picture = after.regionMean(middle);
  EXPECT_GT(backdrop[2], backdrop[1]);
  EXPECT_GT(picture[1], picture[2]);
  EXPECT_GT(after.distinctColours(), opened.distinctColours());
  testing_support::removeFolder(docs);
}

TEST(WorldMapSmoke, APressOnTheToolsDaggerStartsTheGameAtThatSite) {
  const std::string tool = toolOutput();
  std::smatch m;
  const std::regex site0(
      R"re(site 0 x=\d+ y=\d+ u=\S+ v=\S+ kind=(-?\d+) zone=(\S*) reward=\d+ place="([^"]*)".* box=(\d+)\.\.(\d+),(-?\d+)\.\.(-?\d+))re");
  ASSERT_TRUE(std::regex_search(tool, m, site0)) << tool;
  const std::string zone = m[2], place = m[3];
  const int x = (std::stoi(m[4]) + std::stoi(m[5])) / 2, y = (std::stoi(m[6]) + std::stoi(m[7])) / 2;
  ASSERT_FALSE(zone.empty()) << "the built mask gives every site a zone";

  const std::string docs = testing_support::makeTempFolder("worldmap-pick-smoke");
  const std::string point = std::to_string(x) + " " + std::to_string(y);
  const auto r = runAttract(docs,
                            "40 move " + point + "\n41 mouse " + point + " left down\n42 mouse " + point +
                                " left up\n150 close\n151 key Escape down\n",
                            "38:" + docs + "/hover.png,140:" + docs + "/entered.png");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_NE(log.find("Entering " + zone + " for site 0: " + place), std::string::npos) << log;
  const smoke::FramePixels hover(docs + "/hover.png"), entered(docs + "/entered.png");
  ASSERT_EQ(entered.width(), 1024) << r.errorOutput;
  const smoke::Region dagger{(x - 8) / 1024.0, (y - 16) / 768.0, (x + 9) / 1024.0, (y + 17) / 768.0};
  EXPECT_TRUE(reddish(hover.regionMean(dagger)));
  testing_support::removeFolder(docs);
}

}  // namespace

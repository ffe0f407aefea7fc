// The real program from its attract start: the main menu, New Game, the
// character creation screen, a typed name and a class, and Play, which
// saves the new character in the user folder and goes on to the world map.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"
#include "tests/support/output_checks.h"

namespace {

TEST(FrontEndSmoke, ANewCharacterIsMadeFromTheMainMenuAndSaved) {
  const std::string docs = testing_support::makeTempFolder("front-end-smoke");
  const std::string menu = docs + "/menu.png", creation = docs + "/creation.png", chosen = docs + "/chosen.png";
  const std::string after = docs + "/after.png";
  // Button centres in 1024 x 768: New Game, the warrior picture, Play.
  testing_support::writeWholeFile(docs + "/events.txt",
                                  "30 mouse 512 440 left down\n31 mouse 512 440 left up\n"
                                  "50 char T\n51 char e\n52 char s\n53 char t\n54 char e\n55 char r\n"
                                  "60 mouse 315 290 left down\n61 mouse 315 290 left up\n"
                                  "80 mouse 927 740 left down\n81 mouse 927 740 left up\n"
                                  "100 close\n101 key Escape down\n");
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CAPTURE=25:" + menu + ",45:" + creation + ",70:" + chosen + ",95:" + after});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(menu), b(creation), c(chosen), d(after);
  ASSERT_EQ(a.width(), 1024) << r.errorOutput;
  ASSERT_EQ(d.width(), 1024) << r.errorOutput;

  // The menu's title logo; the creation screen's warrior picture, framed in
  // gold once chosen.
  const smoke::Region title{10 / 1024.0, 50 / 768.0, 1014 / 1024.0, 306 / 768.0};
  const smoke::Region warrior{150 / 1024.0, 90 / 768.0, 480 / 1024.0, 490 / 768.0};
  constexpr uint32_t kTitleInside = 0x5A1A10, kWarriorInside = 0x803020, kChosenFrame = 0xFFE060;
  EXPECT_GT(a.pixelsOf(kTitleInside, title), 100000) << "the main menu";
  EXPECT_EQ(a.pixelsOf(kWarriorInside, warrior), 0);
  EXPECT_EQ(b.pixelsOf(kTitleInside, title), 0) << "New Game closed the menu";
  EXPECT_GT(b.pixelsOf(kWarriorInside, warrior), 100000) << "character creation";
  EXPECT_EQ(b.pixelsOf(kChosenFrame, warrior), 0);
  EXPECT_GT(c.pixelsOf(kChosenFrame, warrior), 2000) << "the warrior chosen";
  EXPECT_EQ(d.pixelsOf(kWarriorInside, warrior), 0) << "Play closed the screen";

  const std::string save = docs + "/Velmorrow/Tester.velmorrow";
  EXPECT_TRUE(std::filesystem::is_regular_file(save)) << r.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(save + ".tmp")) << "the save was put in place";
  EXPECT_EQ(r.errorOutput.find("Error - "), std::string::npos) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_TRUE(testing_support::inThisOrder(log, {"Entering main game loop", "Shutting down"})) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  EXPECT_EQ(log.find("not opened"), std::string::npos) << log;
  testing_support::removeFolder(docs);
}

// The whole front end in one run: a character made from the main menu, the
// world map opened by Play with its daggers, and a press on the dagger the
// worldmap tool gives for the run's seed starting the game at that site.
TEST(FrontEndSmoke, ANewCharacterPicksASiteOnTheWorldMapAndEntersIt) {
  std::string tool;
  const std::string command =
      std::string(WORLDMAP_PROGRAM) + " --game " + testing_support::builtGameFolder() + " --seed 1 --screen 1024x768";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) tool.append(buffer, n);
    ::pclose(pipe);
  }
  std::smatch m;
  const std::regex site0(
      R"re(site 0 x=\d+ y=\d+ u=\S+ v=\S+ kind=-?\d+ zone=(\S*) reward=\d+ place="([^"]*)".* box=(\d+)\.\.(\d+),(-?\d+)\.\.(-?\d+))re");
  ASSERT_TRUE(std::regex_search(tool, m, site0)) << tool;
  const std::string zone = m[1], place = m[2];
  const int x = (std::stoi(m[3]) + std::stoi(m[4])) / 2, y = (std::stoi(m[5]) + std::stoi(m[6])) / 2;
  const std::string point = std::to_string(x) + " " + std::to_string(y);

  const std::string docs = testing_support::makeTempFolder("front-end-site-smoke");
  const std::string map = docs + "/map.png", entered = docs + "/entered.png";
  testing_support::writeWholeFile(docs + "/events.txt",
                                  "30 mouse 512 440 left down\n31 mouse 512 440 left up\n"
                                  "50 char T\n51 char e\n52 char s\n53 char t\n54 char e\n55 char r\n"
                                  "60 mouse 315 290 left down\n61 mouse 315 290 left up\n"
                                  "80 mouse 927 740 left down\n81 mouse 927 740 left up\n"
                                  "118 move " +
                                      point + "\n120 mouse " + point + " left down\n121 mouse " + point +
                                      " left up\n250 close\n251 key Escape down\n");
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_FRAME_STEP=0.0625", "VELMORROW_SEED=1", "VELMORROW_EVENTS=" + docs + "/events.txt",
       "VELMORROW_CAPTURE=110:" + map + ",240:" + entered});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels a(map), b(entered);
  ASSERT_EQ(a.width(), 1024) << r.errorOutput;
  ASSERT_EQ(b.width(), 1024) << r.errorOutput;
  const smoke::Rgb dagger = a.regionMean({(x - 4) / 1024.0, (y - 10) / 768.0, (x + 4) / 1024.0, (y + 10) / 768.0});
  EXPECT_GT(dagger[0], dagger[2] + 40.0) << "the site's dagger on the world map";
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_NE(log.find("Entering " + zone + " for site 0: " + place), std::string::npos) << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  // The life orb of the heads-up display: the game is in play.
  const smoke::Rgb life = b.regionMean({8 / 1024.0, 690 / 768.0, 56 / 1024.0, 730 / 768.0});
  EXPECT_GT(life[0], life[1] + 80.0) << "in play at the site";
  testing_support::removeFolder(docs);
}

}  // namespace

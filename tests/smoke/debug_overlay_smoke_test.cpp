// The real program with the statistics page chosen in the user's game.con:
// the overlay's trace holds page 2 on every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace {

// Runs the program with a game.con that asks for statistics page 2, then reads back the trace of
// the texts it drew. The rows are gathered by frame number, and each frame is checked for four
// texts of the page. The ordered map also shows gaps, since the numbers must count up from 1
// without a break.
TEST(DebugOverlaySmoke, TheUsersGameConShowsPageTwoOnEveryFrame) {
  const std::string docs = testing_support::makeTempFolder("overlay-smoke");
  // The folder and its game.con must be in place before the program starts.
  std::filesystem::create_directories(docs + "/Velmorrow");
  testing_support::writeWholeFile(docs + "/Velmorrow/game.con", "doDisplayStats(2)\n");
  testing_support::writeWholeFile(docs + "/events.txt", "40 close\n41 key Escape down\n");
  const std::string trace = docs + "/overlay.txt";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", {"Window=1", "Width=800", "Height=600"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_EVENTS=" + docs + "/events.txt", "VELMORROW_OVERLAY_TRACE=" + trace});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;

  std::map<uint32_t, std::map<std::string, std::string>> frames;  // frame -> text start -> colour
  std::istringstream in(testing_support::readWholeFile(trace));
  for (std::string row; std::getline(in, row);) {
    std::istringstream fields(row);
    uint32_t frame = 0;
    int32_t left = 0, top = 0;
    std::string colour;
    fields >> frame >> left >> top >> colour;
    // The text may hold spaces, so it is cut from the row after the colour instead of being read
    // as a field.
    const size_t at = row.find(colour + " ");
    // Keys are the first 12 characters, which is why the names looked up below break off, as in
    // "Release buil". The last digit of "GAME TIME: 1" is the hour's first.
    frames[frame][row.substr(at + colour.size() + 1, 12)] = colour;
  }
  ASSERT_GE(frames.size(), 30u) << "a page on every frame the run drew";
  uint32_t expected = frames.begin()->first;
  EXPECT_EQ(expected, 1u) << "from the first frame on";
  for (const auto& [frame, texts] : frames) {
    // The map runs in ascending order, so a skipped frame shows as a mismatch here.
    EXPECT_EQ(frame, expected++) << "no frame left out";
    EXPECT_EQ(texts.count("Basic stats "), 1u) << frame;
    // The first frame of a game already turns the hour from 9 to 10.
    EXPECT_EQ(texts.count("GAME TIME: 1"), 1u) << frame;
    EXPECT_EQ(texts.count("Release buil"), 1u) << frame;
    EXPECT_EQ(texts.count("Rooms discar"), 1u) << frame;
  }
  testing_support::removeFolder(docs);
}

}  // namespace

// The real program in play: the back-quote key opens the console, a typed
// line runs and its answer shows in the list over the upper half.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"

namespace {

TEST(ConsoleSmoke, BackQuoteOpensTheConsoleAndATypedLineShowsWithItsAnswer) {
  const std::string docs = testing_support::makeTempFolder("console-smoke");
  // Back-quote as the keyboard sends it: the key, then its character.
  testing_support::writeWholeFile(docs + "/events.txt",
                                  "20 key OEM_3 down\n20 char `\n21 key OEM_3 up\n"
                                  "24 char n\n25 char o\n26 char p\n27 char e\n28 char (\n29 char )\n30 char 13\n"
                                  "50 close\n51 key Escape down\n");
  const std::string before = docs + "/before.png", after = docs + "/after.png";
  const auto r = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow",
      {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_EVENTS=" + docs + "/events.txt", "VELMORROW_CAPTURE=15:" + before + ",40:" + after});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels closed(before), open(after);
  ASSERT_EQ(open.width(), 1024) << r.errorOutput;
  // The list's two lines stand lowest in the upper half, newest at the bottom.
  const smoke::Region lines{0.0, 0.40, 0.4, 0.5};
  constexpr uint32_t kBlue = 0x0000FF;
  EXPECT_EQ(closed.pixelsOf(kBlue, lines), 0) << "no console before the key";
  EXPECT_GT(open.pixelsOf(kBlue, lines), 200) << "the line and its answer";
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_EQ(log.find("help '"), std::string::npos) << "the keep's help name is in the help file\n" << log;
  testing_support::removeFolder(docs);
}

}  // namespace

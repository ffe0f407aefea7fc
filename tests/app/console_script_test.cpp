// The frame-keyed console script of VELMORROW_CONSOLE.
#include "app/console_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/console_commands.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

// Shared by the command handlers and the tests: noteRun appends one entry per call and SetUp
// empties the list. Tests compare it whole, so both the order and the number of calls count.
std::vector<std::string> ran;
// p[0] is read only when count is not 0: note(7) records "7", plain records "none".
void noteRun(core::ConsoleParam* p, uint32_t count) { ran.push_back(count ? std::to_string(p[0].intValue) : "none"); }

class ConsoleScriptTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    ran.clear();
    app::gConsoleScript().reset();
    // Static, so the entries still exist when the commands run after SetUp has returned.
    static const core::ConsoleCommand table[] = {{u"note", noteRun, {core::kConsoleInteger, core::kConsoleEnd}},
                                                 {u"plain", noteRun, {0}}};
    previous = core::setConsoleCommandTable(table);
  }
  // The variable and the command table belong to the whole process and would otherwise reach later
  // tests.
  void TearDown() override {
    unsetenv("VELMORROW_CONSOLE");
    app::gConsoleScript().reset();
    core::setConsoleCommandTable(previous);
  }
  std::string file(const std::string& text) const {
    const std::string path = documentsFolder + "/console.txt";
    testing_support::writeWholeFile(path, text);
    return path;
  }
  std::span<const core::ConsoleCommand> previous;
};

TEST_F(ConsoleScriptTest, ReadsFramesAndLinesAndSkipsTheRest) {
  // Three of the nine lines survive. They also show that leading blanks, a tab after the frame, a
  // carriage return and trailing blanks are accepted and dropped.
  const auto lines =
      app::readConsoleScript(file("# a comment\n"
                                  "  3 note(1)\r\n"
                                  "\n"
                                  "3\tplain\n"
                                  "x note(2)\n"            // no frame
                                  "7note(3)\n"             // no blank after the frame
                                  "5\n"                    // no line
                                  "99999999999 note(4)\n"  // beyond 32 bits
                                  "4294967295 note(5)   \n"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].frame, 3u);
  EXPECT_EQ(platform::utf16ToUtf8(lines[0].line), "note(1)");
  EXPECT_EQ(lines[1].frame, 3u);
  EXPECT_EQ(platform::utf16ToUtf8(lines[1].line), "plain");
  EXPECT_EQ(lines[2].frame, 4294967295u);
  EXPECT_EQ(platform::utf16ToUtf8(lines[2].line), "note(5)");
  EXPECT_TRUE(app::readConsoleScript(documentsFolder + "/missing.txt").empty());
}

TEST_F(ConsoleScriptTest, RunsEachLineInItsFrameWithoutAnErrorBuffer) {
  // The two lines of frame 2 stand on either side of the one for frame 1. Lines are picked by
  // frame and keep file order within it: "none", "7", "8".
  setenv("VELMORROW_CONSOLE", file("2 note(7)\n1 plain\n2 note(8)\n3 nothing(1)\n").c_str(), 1);
  for (uint32_t frame = 0; frame <= 4; ++frame) app::gConsoleScript().runFrame(frame);
  EXPECT_EQ(ran, (std::vector<std::string>{"none", "7", "8"}));
  EXPECT_EQ(testing_support::boxTexts(system), std::vector<std::string>{"Error - console function <nothing> not found"})
      << "a bad line is reported like a line of game.con";
}

}  // namespace

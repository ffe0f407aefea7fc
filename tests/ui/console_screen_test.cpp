// Screen 5: typing, running and recalling lines, the back-quote that opened
// the console, and clicks on the list.
#include "ui/console_screen.h"

#include <gtest/gtest.h>

#include "core/console.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// Drives the console screen through the screen manager's key dispatch and checks its list and its
// typing line. The fixture installs a table with one command before it builds the screens and
// pushes the console, and it destroys the screens before it empties the table again. That command
// adds to this counter, which outlives a test and is therefore zeroed in SetUp.
int gRuns = 0;
void countRun(core::ConsoleParam*, uint32_t) { ++gRuns; }
const core::ConsoleCommand kCommands[] = {{u"count", countRun, {core::kConsoleNone}}};

struct ConsoleScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  ConsoleScreen* console = nullptr;

  void SetUp() override {
    UiFixture::SetUp();
    gRuns = 0;
    core::setConsoleCommandTable(kCommands);
    m.createScreens();
    console = dynamic_cast<ConsoleScreen*>(m.screenById(kConsoleScreenId));
    ASSERT_NE(console, nullptr);
    m.pushScreen(kConsoleScreenId);
    ASSERT_TRUE(open());
    // Boxes raised while the screens were built and opened are dropped, so a later check for no
    // boxes covers the test's own typing.
    system.boxes.clear();
  }
  void TearDown() override {
    m.destroyScreens();
    core::setConsoleCommandTable({});
    UiFixture::TearDown();
  }
  bool open() const { return m.isScreenOpen(kConsoleScreenId); }
  void type(const std::u16string& text) {
    // Control characters travel the same way as letters: \r runs the line, \b deletes and \x1b
    // closes. Arrows have no character and go through key().
    for (char16_t c : text) m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, c, 0);
  }
  void key(uint8_t code) { m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, code, 0); }
  std::string line() const { return platform::utf16ToUtf8(asEditBox(console->findControl(1))->text); }
  ListBox* list() const { return asListBox(console->findControl(0)); }
};

TEST_F(ConsoleScreenTest, LaysItsListOverTheUpperHalfAndItsLineBelow) {
  const ControlRect l = console->findControl(0)->rect(), e = console->findControl(1)->rect();
  EXPECT_EQ(l.right, 1024);
  EXPECT_EQ(l.bottom, 384);
  EXPECT_EQ(e.top, 384);
  EXPECT_EQ(e.bottom, 407);
  EXPECT_FLOAT_EQ(asEditBox(console->findControl(1))->texU, 8.0f);
  EXPECT_EQ(list()->bottomUp, 1);
  EXPECT_FLOAT_EQ(asEditBox(console->findControl(1))->textColour[2], 0.5f);
}

TEST_F(ConsoleScreenTest, TheFirstBackQuoteIsSwallowedAndTheSecondCloses) {
  type(u"`");
  EXPECT_TRUE(open());
  EXPECT_EQ(line(), "") << "neither typed";
  type(u"`");
  EXPECT_FALSE(open());
  m.pushScreen(kConsoleScreenId);
  type(u"~`");
  EXPECT_FALSE(open()) << "a tilde clears the swallow, so the first back-quote closes";
  m.pushScreen(kConsoleScreenId);
  type(u"\x1b");
  EXPECT_FALSE(open()) << "Escape closes";
}

TEST_F(ConsoleScreenTest, EnterRunsTheLineAndListsItWithItsAnswer) {
  type(u"`count()\r");
  EXPECT_EQ(gRuns, 1);
  ASSERT_EQ(list()->itemCount(), 1) << "no answer for a good line";
  EXPECT_EQ(line(), "");
  type(u"\r");
  EXPECT_EQ(list()->itemCount(), 1) << "an empty line does nothing";
  // The tab is dropped, \b removes the first closing bracket and the second one replaces it, which
  // leaves nope(). The failed line adds two rows, itself at 1 and its error at 2.
  type(u"nope(\t)\b)\r");
  ASSERT_EQ(list()->itemCount(), 3);
  EXPECT_EQ(platform::utf16ToUtf8(console->consoleItemText(1)), "nope()") << "tab ignored, backspace taken";
  EXPECT_EQ(platform::utf16ToUtf8(console->consoleItemText(2)), "Error - console function <nope> not found");
  EXPECT_EQ(console->consoleItemText(3), nullptr);
  EXPECT_TRUE(system.boxes.empty()) << "the answer goes to the list, not a box";
}

TEST_F(ConsoleScreenTest, ArrowsRecallListLinesAndDownPastTheEndEmpties) {
  // Rows are now 0 count(), 1 nope() and 2 the error. Up visits 2 and then 1, Down returns to 2,
  // and a further Down empties the line but leaves the index at 2.
  type(u"`count()\rnope()\r");
  ASSERT_EQ(list()->itemCount(), 3);
  key(platform::VK_UP);
  EXPECT_EQ(line(), "Error - console function <nope> not found") << "the last line may be an answer";
  key(platform::VK_UP);
  EXPECT_EQ(line(), "nope()");
  key(platform::VK_DOWN);
  EXPECT_EQ(console->recallIndex, 2);
  key(platform::VK_DOWN);
  EXPECT_EQ(line(), "") << "past the end";
  EXPECT_EQ(console->recallIndex, 2);
}

}  // namespace

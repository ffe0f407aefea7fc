// The console's screen toggles with what each closes first, the tray's
// selection and the map test's deferred group.
#include "ui/screen_console_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "platform/system/utf8.h"
#include "tests/ui/ui_fixture.h"
#include "ui/input_map.h"
#include "ui/screen.h"
#include "ui/screen_manager.h"

namespace {

using ui::gScreenManager;

// Gives each test newly created screens, a cleared console table with the screen commands
// registered again, and a call trace that collects into the trace member. Tests drive it through
// run() and compare open() or trace.
class ScreenCommands : public ui_test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(gScreenManager().createScreens());
    core::clearConsoleCommands();
    ui::registerScreenConsoleCommands();
    core::gCallTrace = &trace;
  }
  void TearDown() override {
    // The global points at a member of this fixture, so it is cleared before the member goes away.
    core::gCallTrace = nullptr;
    core::clearConsoleCommands();
    gScreenManager().destroyScreens();
    UiFixture::TearDown();
  }
  void run(const char16_t* line) {
    char16_t error[256];
    ASSERT_TRUE(core::executeConsoleLine(line, error, 256)) << platform::utf16ToUtf8(error);
  }
  // Open and not fading out.
  static std::set<int32_t> open() {
    std::set<int32_t> ids;
    for (const ui::Screen* s : gScreenManager().openScreens()) {
      // A screen that fades out stays in openScreens() in its closing state; without this check a
      // toggle's fading close would look as if it had not happened.
      if (s->state == ui::kScreenOpen) ids.insert(s->id);
    }
    return ids;
  }
  std::vector<std::string> trace;
};

TEST_F(ScreenCommands, TogglesCloseTheScreensThatShareTheirPlace) {
  struct Case {
    const char16_t* line;
    std::set<int32_t> before, after;
  };
  const std::set<int32_t> panels = {14, 15, 16, 17, 18, 19};
  // Screens 14 and 15 share one place, 16 to 19 another. With 14, 15, 17, 18 and 19 open,
  // doDisplayInventory closes 17 to 19 and opens 16; with all six open it only closes 16 and
  // leaves the rest.
  const Case cases[] = {
      {u"doConsole", {}, {5}},
      {u"doConsole", {5, 3}, {3}},
      {u"doDisplayCharacter", {15, 16}, {14, 16}},
      {u"doDisplayCharacter", {14, 15}, {15}},
      {u"doDisplayQuests", {14, 16}, {15, 16}},
      {u"doDisplayJournal", {14, 15, 16, 17, 18}, {14, 15, 19}},
      {u"doDisplayJournal", {16, 19}, {16}},
      {u"doDisplayInventory", {14, 15, 17, 18, 19}, {14, 15, 16}},
      {u"doDisplayInventory", panels, {14, 15, 17, 18, 19}},
      {u"doDisplayTalents", {14, 15, 16, 18, 19}, {14, 15, 17}},
      {u"doDisplayMastery", {14, 16, 17, 19}, {14, 18}},
      {u"doDisplayDebugPlacement", {}, {29}},
      {u"doDisplayDebugUnitEditor", {30}, {}},
      {u"doDisplayHUD", {}, {3}},
      {u"doIngameOptions", {}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf16ToUtf8(c.line));
    for (int32_t id = 0; id < ui::kScreenCount; ++id) {
      // The forced pop also removes screens still fading from the case before, which isScreenOpen
      // still reports as open.
      if (gScreenManager().isScreenOpen(id)) gScreenManager().popScreen(id, true);
    }
    for (int32_t id : c.before) gScreenManager().pushScreen(id);
    ASSERT_EQ(open(), c.before);
    run(c.line);
    EXPECT_EQ(open(), c.after);
  }
}

TEST_F(ScreenCommands, TheTrayOpensFirstThenTakesTheSelection) {
  run(u"selectInventoryItem(4)");
  EXPECT_EQ(open(), std::set<int32_t>{24});
  // With the tray closed the command only opens screen 24. Other calls may be traced, so each
  // entry is searched.
  for (const std::string& t : trace) EXPECT_EQ(t.find("markInventorySelection"), std::string::npos) << t;
  trace.clear();
  run(u"selectInventoryItem(4)");
  run(u"doScrollInventory");
  // The scroll marks 1 here after slot 4, and again below when the last mark was already 1.
  EXPECT_EQ(trace, (std::vector<std::string>{"markInventorySelection 4", "markInventorySelection 1"}));

  trace.clear();
  // The third text is the command the key runs.
  run(u"bind(\"game\", \"F5\", \"doScrollInventory\", 0)");
  trace.clear();
  ASSERT_TRUE(ui::gInputMap().runKeyBinding(0x74, 0));  // F5 pressed
  EXPECT_EQ(trace, std::vector<std::string>{"markInventorySelection 1"});

  ui::editorMode = false;
  run(u"setUIMode(\"EDITOR\")");
  EXPECT_TRUE(ui::editorMode);
  // An unknown mode name leaves the mode as it was, while the known ones are accepted as "EDITOR"
  // and "Game".
  run(u"setUIMode(\"other\")");
  EXPECT_TRUE(ui::editorMode);
  run(u"setUIMode(\"Game\")");
  EXPECT_FALSE(ui::editorMode);
  // A value other than 1 also turns mouse look on.
  run(u"allowMouseLook(2)");
  EXPECT_TRUE(ui::gInputMap().mouseLook);
  run(u"allowMouseLook(0)");
  EXPECT_FALSE(ui::gInputMap().mouseLook);
}

TEST_F(ScreenCommands, MaptestClosesTheConsoleAndQueuesItsGroup) {
  auto& deferred = core::gDeferredConsoleActions();
  // The queue is global, so it is emptied before the count and again at the end.
  deferred.clearDeferredConsoleActions();
  gScreenManager().pushScreen(5);
  run(u"maptest(2)");
  EXPECT_EQ(open(), std::set<int32_t>{});
  ASSERT_EQ(deferred.groupCount(), 1u);
  EXPECT_EQ(deferred.group(0)->delay, 2u);
  deferred.clearDeferredConsoleActions();
}

}  // namespace

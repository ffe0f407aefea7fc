// The pause overlay: the Escape pair with the first Escape swallowed, its
// buttons, and Save & Exit's question with what Ok and Cancel leave behind.
#include "ui/pause_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/character_panel.h"
#include "ui/dialog_screen.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// The game's side as state: what a restart and the resume save were left at.
struct GameState : PauseSeams {
  // Counters rather than flags, so a second save or restart from one click would show.
  int saves = 0, restarts = 0;
  // All three start at the opposite of what Ok has to leave. A call that is never made therefore
  // fails the check, and Cancel can be tested by their staying true.
  bool toWorldMap = true, resumeSave = true, questActive = true;
  void saveCurrentGame() override { ++saves; }
  void requestRestart(bool worldMap) override {
    ++restarts;
    toWorldMap = worldMap;
  }
  void clearResumeSave() override { resumeSave = false; }
  void abandonCurrentQuest() override { questActive = false; }
};

uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

// Each test starts with the overlay just opened and its first Escape not yet used up.
struct PauseScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  GameState game;
  std::vector<std::string> trace;

  // The game's side is installed before the screens are created, and the overlay is pushed last,
  // once the clock has moved on.
  void SetUp() override {
    UiFixture::SetUp();
    setPauseSeams(&game);
    m.createScreens();
    m.screenById(kDialogScreen)->create();
    system.boxes.clear();
    core::gCallTrace = &trace;
    tick(1.0f);
    m.pushScreen(kPauseScreenId);
    ASSERT_TRUE(m.isScreenOpen(kPauseScreenId));
  }
  // The trace pointer is cleared first, since it points at a member of this fixture, and the
  // game's side stays installed until the screens are gone. The editor flag, the input context and
  // the three keys are global, so they are put back for the next test.
  void TearDown() override {
    core::gCallTrace = nullptr;
    m.destroyScreens();
    setPauseSeams(nullptr);
    editorMode = false;
    gInputMap().currentContext = 0;
    for (uint32_t key : {cfg::kUserCamera, cfg::kAttractMode, cfg::kEditorModeStart})
      core::gConfig().resetConfigToDefault(key);
    UiFixture::TearDown();
  }
  // Sends Escape as a character, 27, which is the form the overlay counts. The key-down message
  // for the same key is a separate event.
  bool escapeCharacter() { return m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 27, 0); }
  bool click(int32_t screen, uint16_t control) {
    tick(0.2f);  // past the click guard
    return m.dispatchMouseToScreens(0, centreOf(m.screenById(screen)->findControl(control)));
  }
};

// The key press that opens the overlay also produces an Escape character. Without swallowing that
// one, the overlay would close again as soon as it opened.
TEST_F(PauseScreenTest, TheFirstEscapeIsSwallowedTheSecondCloses) {
  EXPECT_TRUE(escapeCharacter()) << "the Escape of the opening key press";
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId));
  // Other keys and Escape's key messages are taken but do nothing.
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  // These come between the two Escapes and must neither close the overlay nor start the count
  // again, or the next Escape would be swallowed too.
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 'a', 0));
  EXPECT_TRUE(m.dispatchMouseToScreens(1, 0));
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId));
  EXPECT_TRUE(escapeCharacter());
  EXPECT_FALSE(m.isScreenOpen(kPauseScreenId)) << "no fade: gone at once";

  // Opened again, the first Escape is swallowed again.
  m.pushScreen(kPauseScreenId);
  escapeCharacter();
  // One Escape has been sent since reopening. The two from the earlier visit do not count.
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId));
}

TEST_F(PauseScreenTest, OptionsOpensTheOptionsScreenReturnToGameCloses) {
  EXPECT_TRUE(click(kPauseScreenId, 0));
  EXPECT_TRUE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId));
  // True closes without a fade, so the options screen is out of the way of the next click.
  m.popScreen(kOptionsScreenId, true);
  EXPECT_TRUE(click(kPauseScreenId, 2));
  EXPECT_FALSE(m.isScreenOpen(kPauseScreenId));
  EXPECT_EQ(game.saves, 0);
}

TEST_F(PauseScreenTest, SaveAndExitAsksAndCancelKeepsTheGame) {
  // A value that Ok would set to 0, so finding 2 at the end shows that Cancel ran none of the exit
  // steps.
  core::gConfig().setConfigInt(cfg::kUserCamera, 2);
  EXPECT_TRUE(click(kPauseScreenId, 1));
  auto* dialog = dynamic_cast<DialogScreen*>(m.screenById(kDialogScreen));
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(dialog->findControl(kDialogPanel)->text, u"Save and exit?");
  click(kDialogScreen, kDialogCancel);
  // Three seconds in steps of 0.1, each drawn, so the dialog has faded out before the checks.
  for (int i = 0; i < 30; ++i) {
    tick(0.1f);
    m.drawScreens();
  }
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
  EXPECT_TRUE(m.isScreenOpen(kPauseScreenId)) << "Cancel leaves the overlay open";
  EXPECT_FALSE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_EQ(game.saves, 0);
  EXPECT_EQ(game.restarts, 0);
  EXPECT_TRUE(game.resumeSave);
  EXPECT_TRUE(game.questActive);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kUserCamera), 2);
}

// The starting values are chosen against the expected ones: camera 2 has to become 0, editor start
// 1 has to become 0, editor mode has to end, and input context 1 has to return to 0. A skipped
// step leaves its own value behind.
TEST_F(PauseScreenTest, SaveAndExitOkAbandonsTheQuestSavesAndRestartsBehindTheMainMenu) {
  core::gConfig().setConfigInt(cfg::kUserCamera, 2);
  core::gConfig().setConfigInt(cfg::kEditorModeStart, 1);
  editorMode = true;
  gInputMap().currentContext = 1;
  EXPECT_TRUE(click(kPauseScreenId, 1));
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  click(kDialogScreen, kDialogOk);
  // Ok takes effect along with the dialog's closing, so time and drawing have to run before the
  // results are read.
  for (int i = 0; i < 30; ++i) {
    tick(0.1f);
    m.drawScreens();
  }
  EXPECT_FALSE(m.isScreenOpen(kPauseScreenId));
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kUserCamera), 0);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAttractMode), 1);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kEditorModeStart), 0);
  EXPECT_FALSE(editorMode);
  EXPECT_EQ(gInputMap().currentContext, 0u);
  EXPECT_EQ(game.saves, 1);
  EXPECT_EQ(game.restarts, 1);
  // The restart was asked for with false, so it does not lead to the world map.
  EXPECT_FALSE(game.toWorldMap);
  EXPECT_FALSE(game.resumeSave) << "the resume save is cleared after the save set it";
  EXPECT_FALSE(game.questActive);
  const CharacterPanel* questLog = characterPanel(kQuestLogScreen);
  // Exactly one page shows that abandoning the quest was logged once.
  ASSERT_EQ(questLog->questPages.size(), 1u);
  EXPECT_EQ(questLog->questPages[0]->text, u"\n<color:1,0,0>Quest abandoned</color>\n");
}

}  // namespace

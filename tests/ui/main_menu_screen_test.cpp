// The main menu: what opening sets, the idle fade of its five buttons and
// the input that turns it back, each mouse action, the "Exit?" question
// with WM_CLOSE to the main window, and the credits picture.
#include "ui/main_menu_screen.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/character_creation_screen.h"
#include "ui/dialog_screen.h"
#include "ui/pause_screen.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// A global, because the window procedure is a plain function with no way to reach the fixture. The
// exit tests read it to see what the main window was sent.
std::vector<uint32_t> gMainWindowMessages;
intptr_t mainWindowProc(platform::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  // The message is recorded and answered with 0 and is not passed on to default handling, so a
  // WM_CLOSE leaves the window in place.
  gMainWindowMessages.push_back(message);
  return 0;
}

// Packs a control's midpoint as a mouse message does, with x in the low 16 bits and y in the high
// 16. A rectangle from 100 to 200 across and 40 to 60 down gives 150 | 50 << 16, or 3276950. x is
// not masked, so it must lie between 0 and 65535 or it would spill into y.
uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

// Opens the menu over a small main window whose procedure records its messages. Clicks go through
// the manager's dispatch, so the open screens compete for them as in the game, and time moves only
// when a test ticks the clock.
struct MainMenuTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  MainMenuScreen* menu = nullptr;

  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    gMainWindowMessages.clear();
    platform::WindowClass wc;
    // The class has to be registered before a window can be created under its name.
    wc.proc = mainWindowProc;
    wc.className = u"main";
    windows.registerClass(wc);
    core::gMainWindow = windows.createWindowEx(0, u"main", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Creating a window can itself send messages to its procedure, so the list is emptied again to
    // leave only what the test causes.
    gMainWindowMessages.clear();
    m.createScreens();
    // The dialog is created ahead of its first use so that its controls can be looked up.
    m.screenById(kDialogScreen)->create();
    system.boxes.clear();
    tick(1.0f);
    m.pushScreen(kMainMenuScreenId);
    menu = dynamic_cast<MainMenuScreen*>(m.screenById(kMainMenuScreenId));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  }
  void TearDown() override {
    m.destroyScreens();
    // The handle is global and would otherwise outlast this test's window.
    core::gMainWindow = nullptr;
    // The configuration is shared by the whole process, so the keys changed by the menu and by
    // these tests are put back.
    for (uint32_t key : {cfg::kAutoRun, cfg::kAttractMode, cfg::kGameType}) core::gConfig().resetConfigToDefault(key);
    UiFixture::TearDown();
  }
  // Frames of the given length, as the frame loop runs them.
  void frames(int count, float seconds) {
    for (int i = 0; i < count; ++i) {
      // The clock moves before the draw, so a frame sees its own length as elapsed time.
      tick(seconds);
      m.drawScreens();
    }
  }
  float buttonAlpha(uint16_t id) const { return menu->findControl(id)->alpha; }
  // Returns whether a screen consumed the press. The control is looked up by screen, but the
  // manager decides who receives the point.
  bool click(int32_t screen, uint16_t control) {
    tick(0.2f);  // past the click guard
    return m.dispatchMouseToScreens(0, centreOf(m.screenById(screen)->findControl(control)));
  }
  std::string dialogText() const {
    return platform::utf16ToUtf8(m.screenById(kDialogScreen)->findControl(kDialogPanel)->text.c_str());
  }
  // Answers the open dialog and lets it close.
  void answer(uint16_t button) {
    // The answer's effects are looked for after three seconds of frames, which give the dialog
    // time to close.
    click(kDialogScreen, button);
    frames(30, 0.1f);
  }
};

TEST_F(MainMenuTest, OpeningSetsTheAttractKeysAndShowsTheMenuWithoutCredits) {
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAttractMode), 1);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAutoRun), 0);
  EXPECT_FALSE(menu->findControl(kMenuQuit)->hidden);
  EXPECT_TRUE(menu->findControl(kMenuCredits)->hidden);
  EXPECT_TRUE(menu->findControl(kMenuCreditsBack)->hidden);
  EXPECT_EQ(menu->findControl(kMenuVersion)->text, u"Version 0.1.1.0");
  EXPECT_EQ(menu->findControl(kMenuMultiplayer)->tooltip, u"Not available in this version");

  // Set again at every opening.
  core::gConfig().setConfigInt(cfg::kAttractMode, 0);
  core::gConfig().setConfigInt(cfg::kAutoRun, 1);
  // Both keys now hold the opposite of what opening sets, so the second opening has to write them
  // again to pass.
  m.popScreen(kMainMenuScreenId, true);
  m.pushScreen(kMainMenuScreenId);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAttractMode), 1);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kAutoRun), 0);
}

// The buttons stay for 15 s without input and then take 3 s to fade. At 16.5 s they are 1.5 s into
// the fade, so alpha is 0.5; the key turns it round and 0.75 s later it has gained 0.75 / 3,
// giving 0.75. From 20 s the fade-in starts at 0 and reaches 0.25.
TEST_F(MainMenuTest, IdleButtonsFadeOutAndInputBringsThemBackFromWhereTheyAre) {
  struct Case {
    const char* name;
    float idle;           // seconds without input before the key
    float alphaAtKey;     // the five buttons when the key comes
    float alphaLater;     // 0.75 s after the key
    uint32_t stateLater;  // and the fade state then
  } cases[] = {
      {"before the idle time runs out", 14.0f, 1.0f, 1.0f, kMenuShown},
      {"1.5 s into the fade-out", 16.5f, 0.5f, 0.75f, kMenuFadingIn},
      {"after the fade-out ended", 20.0f, 0.0f, 0.25f, kMenuFadingIn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopening the menu restarts the idle time, so a case does not inherit the fade of the one
    // before.
    m.popScreen(kMainMenuScreenId, true);
    m.pushScreen(kMainMenuScreenId);
    // Four frames make a second, so 16.5 s is 66 frames. Quarter seconds are exact in binary,
    // which keeps the sums from drifting.
    frames(static_cast<int>(c.idle * 4), 0.25f);
    for (uint16_t id : {kMenuNewGame, kMenuLoadGame, kMenuMultiplayer, kMenuOptions, kMenuQuit})
      EXPECT_NEAR(buttonAlpha(id), c.alphaAtKey, 1e-4f) << id;
    EXPECT_NEAR(buttonAlpha(kMenuLogo), 1.0f, 1e-4f) << "the logo never fades";
    EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, 'A', 0)) << "keys are consumed";
    frames(3, 0.25f);
    EXPECT_NEAR(buttonAlpha(kMenuNewGame), c.alphaLater, 1e-4f);
    EXPECT_EQ(menu->fadeState, c.stateLater);
  }
  // Back in full after 3 s of fading in; the idle time then runs its 15 s again.
  frames(9, 0.25f);
  // The last case left alpha at 0.25 after three frames, and nine more add the missing 0.75.
  EXPECT_EQ(menu->fadeState, kMenuShown);
  EXPECT_NEAR(buttonAlpha(kMenuQuit), 1.0f, 1e-4f);
  // 59 frames are 14.75 s, just short of the idle time, and the sixtieth reaches 15 s.
  frames(59, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuShown);
  frames(1, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuFadingOut);
}

TEST_F(MainMenuTest, AFullFadeTakesThreeSecondsAndAClickAlsoEndsIt) {
  // Sixty frames use up the 15 s of idle time, and six more are half of the 3 s fade.
  frames(60, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuFadingOut);
  frames(6, 0.25f);
  EXPECT_NEAR(buttonAlpha(kMenuOptions), 0.5f, 1e-4f);
  // This makes 13 fade frames, one more than the 12 needed, so alpha must stop at exactly 0.
  frames(7, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuFadedOut);
  EXPECT_EQ(buttonAlpha(kMenuOptions), 0.0f);
  frames(20, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuFadedOut) << "faded out stays";
  // A press on nothing is consumed and still turns the fade back.
  tick(0.2f);
  // The point is x 5, y 5, away from the buttons.
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 5 | (5u << 16)));
  frames(12, 0.25f);
  EXPECT_EQ(menu->fadeState, kMenuShown);
  EXPECT_NEAR(buttonAlpha(kMenuOptions), 1.0f, 1e-4f);
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
}

TEST_F(MainMenuTest, EachButtonDoesItsAction) {
  struct Case {
    const char* name;
    uint16_t button;
    bool menuOpen;
    int32_t otherScreen;  // open after the click; -1 none
  } cases[] = {
      {"New Game opens character creation", kMenuNewGame, false, kCharacterCreationScreenId},
      {"Options opens over the menu", kMenuOptions, true, kOptionsScreenId},
      {"Multiplayer does nothing", kMenuMultiplayer, true, -1},
      {"Quit asks", kMenuQuit, true, kDialogScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 1 makes New Game's change to 0 visible and shows that the other buttons leave
    // the type alone.
    core::gConfig().setConfigInt(cfg::kGameType, 1);
    EXPECT_TRUE(click(kMainMenuScreenId, c.button));
    EXPECT_EQ(m.isScreenOpen(kMainMenuScreenId), c.menuOpen);
    // The count catches screens opened by mistake: Options gives 1 + 1 = 2, New Game 0 + 1 = 1 and
    // Multiplayer 1 + 0 = 1.
    const size_t expected = (c.menuOpen ? 1u : 0u) + (c.otherScreen >= 0 ? 1u : 0u);
    EXPECT_EQ(m.openScreens().size(), expected);
    if (c.otherScreen >= 0) {
      EXPECT_TRUE(m.isScreenOpen(c.otherScreen));
    }
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kGameType), c.button == kMenuNewGame ? 0 : 1);
    if (c.button == kMenuQuit) {
      EXPECT_EQ(dialogText(), "Exit?");
    }
    // The next case needs the menu alone, whatever this one opened over it or in its place.
    m.closeAllScreens();
    m.pushScreen(kMainMenuScreenId);
  }
}

TEST_F(MainMenuTest, LoadGameSaysThereIsNothingToLoadUntilASaveExists) {
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuLoadGame));
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(dialogText(), "You have no save games to load");
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  answer(kDialogOk);
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId)) << "the message leaves the menu open";
  // Screen 6 is the one this button opens once a save exists.
  EXPECT_FALSE(m.isScreenOpen(6));

  // The content is no valid save head, yet the menu still opens the load screen for it.
  std::ofstream(userFolder + "Ann.velmorrow") << "player\n";
  // The first click may have left a cached listing without saves, so it is dropped to let the new
  // file be seen.
  core::gGameFileSystem().folderCache().forgetFolder(core::gGameFileSystem().userFolder());
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuLoadGame));
  EXPECT_FALSE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_TRUE(m.isScreenOpen(6));
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
}

TEST_F(MainMenuTest, ExitCancelKeepsTheMenuOkClosesItAndTheWindow) {
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuQuit));
  answer(kDialogCancel);
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_FALSE(menu->findControl(kMenuQuit)->hidden);
  EXPECT_TRUE(gMainWindowMessages.empty());

  EXPECT_TRUE(click(kMainMenuScreenId, kMenuQuit));
  answer(kDialogOk);
  EXPECT_FALSE(m.isScreenOpen(kMainMenuScreenId));
  // Exactly one message across both questions, so Cancel sent nothing.
  EXPECT_EQ(gMainWindowMessages, std::vector<uint32_t>{platform::WM_CLOSE});
}

TEST_F(MainMenuTest, ExitOkAfterComingBackFromCreationOpensNothingBehind) {
  // Going to character creation and back gives the menu a past destination. Closing it later
  // through Exit must not open that screen again.
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuNewGame));
  ASSERT_TRUE(m.isScreenOpen(kCharacterCreationScreenId));
  EXPECT_TRUE(click(kCharacterCreationScreenId, kCreationBack));
  ASSERT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuQuit));
  answer(kDialogOk);
  EXPECT_FALSE(m.isScreenOpen(kMainMenuScreenId));
  EXPECT_FALSE(m.isScreenOpen(kCharacterCreationScreenId)) << "the menu's earlier choice is forgotten";
  EXPECT_EQ(gMainWindowMessages, std::vector<uint32_t>{platform::WM_CLOSE});
}

TEST_F(MainMenuTest, TheLogoShowsTheCreditsInPlaceOfQuitAndBackHidesThem) {
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuLogo));
  EXPECT_FALSE(menu->findControl(kMenuCredits)->hidden);
  EXPECT_FALSE(menu->findControl(kMenuCreditsBack)->hidden);
  EXPECT_TRUE(menu->findControl(kMenuQuit)->hidden);
  // The credits picture over the whole screen does not take the Back click.
  EXPECT_TRUE(click(kMainMenuScreenId, kMenuCreditsBack));
  EXPECT_TRUE(menu->findControl(kMenuCredits)->hidden);
  EXPECT_TRUE(menu->findControl(kMenuCreditsBack)->hidden);
  EXPECT_FALSE(menu->findControl(kMenuQuit)->hidden);
  EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
  // Quit is hidden while the credits show, and an open dialog here would mean that the Back click
  // had reached it.
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
}

}  // namespace

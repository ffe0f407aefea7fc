// Character creation: what the name field takes, the class buttons, Play's
// refusals in their order with the screen left as it was, and what a
// accepted Play leaves of the player and the screens for each game type.
#include "ui/character_creation_screen.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "tests/ui/player_fixture.h"
#include "ui/button.h"
#include "ui/dialog_screen.h"
#include "ui/pause_screen.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// The game's side as state: what was recorded, given and saved.
struct GameState : CharacterCreationSeams {
  int32_t recordedClass = -1;
  std::u16string recordedName;
  int32_t startingItemsFor = -1;
  int pumps = 0, saves = 0;
  // The player as the save found it.
  std::u16string savedName;
  // The 99s are values no test expects, so a 0 read back later can only have been written by
  // saveCurrentGame.
  uint32_t savedGold = 99;
  uint32_t savedItems = 99;
  void setPlayerClassAndName(int32_t unitType, const char16_t* name) override {
    recordedClass = unitType;
    recordedName = name;
  }
  void giveStartingItems(int32_t unitType) override { startingItemsFor = unitType; }
  void pumpSessionMessages() override { ++pumps; }
  // Copies the player's state at the moment of the save instead of after Play returns. A rename or
  // clearing that came after the save would therefore show up as a wrong savedName, savedGold or
  // savedItems. The player has to sit at index 1 of the unit table.
  void saveCurrentGame() override {
    ++saves;
    const units::Unit* player = units::gUnitTable().unitAt(1);
    savedName = player->displayName;
    savedGold = player->gold;
    savedItems = 0;
    for (const core::IdArray& c : player->containers) savedItems += c.count;
  }
};

// Packs the control's middle the way a mouse message carries it, x in the low 16 bits and y in the
// high 16. A rect from 100 to 200 across and 40 to 60 down gives x 150 and y 50, so 0x00320096.
// Negative coordinates would spill into the other half.
uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

struct CreationTest : ui_test::PlayerFixture {
  GameState game;
  CharacterCreationScreen* screen = nullptr;

  void SetUp() override {
    PlayerFixture::SetUp();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    // The seam keeps a pointer to this fixture's member, so TearDown has to clear it before the
    // fixture object goes away.
    setCharacterCreationSeams(&game);
    m.createScreens();
    m.screenById(kDialogScreen)->create();
    system.boxes.clear();
    tick(1.0f);
    m.pushScreen(kCharacterCreationScreenId);
    // The cast gives null if the id belongs to another screen class. A failed ASSERT in SetUp
    // makes gtest skip the test body, so the tests can use the pointer unchecked.
    screen = dynamic_cast<CharacterCreationScreen*>(m.screenById(kCharacterCreationScreenId));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(m.isScreenOpen(kCharacterCreationScreenId));
    core::gConfig().setConfigInt(cfg::kGameType, 0);
  }
  void TearDown() override {
    setCharacterCreationSeams(nullptr);
    core::gConfig().resetConfigToDefault(cfg::kGameType);
    PlayerFixture::TearDown();
  }
  // Sends one WM_CHAR per character and expects each to be taken, even those the name field drops.
  // An ignored '/' must still not count as an unhandled key.
  void type(const std::u16string& text) {
    for (char16_t c : text) EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, c, 0));
  }
  bool keyDown(uintptr_t key) { return m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, key, 0); }
  // Presses the middle of a control through the screen manager, so whichever open screen takes the
  // press first gets it. The result tells whether one did. The control must exist, as
  // findControl's result is used unchecked.
  bool click(int32_t id, uint16_t control) {
    tick(0.2f);  // past the click guard
    return m.dispatchMouseToScreens(0, centreOf(m.screenById(id)->findControl(control)));
  }
  std::string dialogText() const {
    return platform::utf16ToUtf8(m.screenById(kDialogScreen)->findControl(kDialogPanel)->text.c_str());
  }
  // Presses OK, then gives the dialog 3 seconds in 30 steps with a draw after each, because
  // closing needs both time and draws to finish.
  void closeDialog() {
    click(kDialogScreen, kDialogOk);
    for (int i = 0; i < 30; ++i) {
      tick(0.1f);
      m.drawScreens();
    }
  }
  // Writes behind the game file system's back, so the cached listing of the folder is dropped
  // afterwards; otherwise the new file could go unnoticed. The temporary stream is closed at the
  // end of its statement, before that happens. No separator is added, so userFolder has to end in
  // one.
  void saveFile(const std::string& name) {
    std::ofstream(userFolder + name) << "player\n";
    core::gGameFileSystem().folderCache().forgetFolder(core::gGameFileSystem().userFolder());
  }
};

TEST_F(CreationTest, TheNameTakesLettersDigitsAndBlanksUpToSixteen) {
  // Each row gives the typed text, the number of backspaces sent after it and the name that must
  // remain. The 17 letters a to q, for instance, stop at p.
  struct Case {
    const char* name;
    std::u16string typed;
    int backspaces;
    std::u16string expected;
  } cases[] = {
      {"letters and digits", u"Ann42", 0, u"Ann42"},
      {"a blank is kept", u"Ann Lee", 0, u"Ann Lee"},
      {"punctuation is ignored", u"A.n-n!/\\:\"", 0, u"Ann"},
      {"control characters are ignored", u"A\tn\x1bn\r", 0, u"Ann"},
      {"no 17th character", u"abcdefghijklmnopq", 0, u"abcdefghijklmnop"},
      {"backspace removes the last", u"Annx", 1, u"Ann"},
      {"backspace on nothing does nothing", u"", 2, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing and reopening reuses the same screen object, so the screen pointer stays valid and
    // only the opening can have emptied the name left by the previous row.
    m.popScreen(kCharacterCreationScreenId, true);
    m.pushScreen(kCharacterCreationScreenId);
    EXPECT_EQ(screen->name(), u"") << "emptied at open";
    type(c.typed);
    for (int i = 0; i < c.backspaces; ++i) type(u"\b");
    EXPECT_EQ(screen->name(), c.expected);
  }
}

TEST_F(CreationTest, TheClassButtonsChooseDescribeAndShowPressed) {
  EXPECT_EQ(screen->findControl(kCreationDescription)->text, u" ");
  EXPECT_TRUE(click(kCharacterCreationScreenId, kCreationWizard));
  EXPECT_EQ(screen->chosenClass, kWizardClassId);
  EXPECT_EQ(screen->findControl(kCreationDescription)->text,
            u"Wizard : Master of elemental magic\nImproved ranged defense and mana regeneration");
  EXPECT_TRUE(click(kCharacterCreationScreenId, kCreationWarrior));
  // Warrior was chosen over Wizard, so after this draw just one of the two buttons may look
  // pressed.
  m.drawScreens();
  EXPECT_EQ(screen->chosenClass, kWarriorClassId);
  EXPECT_EQ(screen->findControl(kCreationDescription)->text,
            u"Warrior : Master of weapons and combat\nImproved melee defense and health regeneration");
  EXPECT_TRUE(asButton(screen->findControl(kCreationWarrior))->pressed);
  EXPECT_FALSE(asButton(screen->findControl(kCreationWizard))->pressed);
  EXPECT_TRUE(screen->findControl(kCreationKeyboard)->hidden);

  // Opened again, no class is chosen.
  m.popScreen(kCharacterCreationScreenId, true);
  m.pushScreen(kCharacterCreationScreenId);
  EXPECT_EQ(screen->chosenClass, -1);
  EXPECT_EQ(screen->findControl(kCreationDescription)->text, u" ");
}

TEST_F(CreationTest, PlayRefusesInOrderAndLeavesEverythingAsItWas) {
  saveFile("BO.velmorrow");
  // The rows follow the order of the checks: name, class, device name, existing save. The first
  // row breaks both of the first two rules and must get the name message, which is what pins the
  // order. The last types bo against the file BO, so the lookup has to ignore case.
  struct Case {
    const char* name;
    std::u16string typed;
    uint16_t classButton;  // 0: none
    std::string message;   // the start of the dialog's text
  } cases[] = {
      {"no name and no class", u"", 0, "Please enter a name"},
      {"blanks only", u"   ", kCreationWizard, "Please enter a name"},
      {"no class", u"Ann", 0, "Please select a class"},
      {"a device name", u"CON", kCreationWarrior, "Error - the name <CON> cannot be used for a save game."},
      {"a device name with blanks", u"aux ", kCreationWarrior, "Error - the name <aux > cannot be used"},
      {"an existing save in other letter case", u"bo", kCreationWizard,
       "Player name already exists.\nPlease choose a new name"},
  };
  // Gold and an item are given so that a refusal that had already begun clearing the player would
  // be noticed after the loop.
  player->gold = 30;
  give(0, 60, 172);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This also closes the creation screen left by the previous row, so the push below starts with
    // no name and no class.
    m.closeAllScreens();
    m.pushScreen(kCharacterCreationScreenId);
    type(c.typed);
    if (c.classButton) click(kCharacterCreationScreenId, c.classButton);
    EXPECT_TRUE(click(kCharacterCreationScreenId, kCreationPlay));
    ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
    EXPECT_EQ(dialogText().substr(0, c.message.size()), c.message);
    closeDialog();
    EXPECT_TRUE(m.isScreenOpen(kCharacterCreationScreenId));
    EXPECT_EQ(screen->name(), c.typed) << "the name stays";
    EXPECT_EQ(screen->chosenClass, c.classButton == kCreationWarrior  ? kWarriorClassId
                                   : c.classButton == kCreationWizard ? kWizardClassId
                                                                      : -1);
  }
  // Nothing resets these records between rows, so one check after the loop covers every refusal
  // above.
  EXPECT_EQ(game.saves, 0);
  EXPECT_EQ(game.recordedClass, -1);
  EXPECT_EQ(game.startingItemsFor, -1);
  EXPECT_EQ(player->gold, 30u) << "the player is untouched";
  EXPECT_EQ(player->containers[0].count, 1u);
  EXPECT_TRUE(player->displayName.empty());
}

TEST_F(CreationTest, PlayRemakesThePlayerSavesAndOpensTheWorldMapInANewGame) {
  player->gold = 30;
  give(0, 60, 172, 2);
  type(u"Tester");
  click(kCharacterCreationScreenId, kCreationWarrior);
  EXPECT_TRUE(keyDown(platform::VK_RETURN)) << "Enter plays";
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
  EXPECT_FALSE(m.isScreenOpen(kCharacterCreationScreenId));
  EXPECT_TRUE(m.isScreenOpen(7));
  EXPECT_EQ(game.recordedClass, kWarriorClassId);
  EXPECT_EQ(game.recordedName, u"Tester");
  EXPECT_EQ(game.startingItemsFor, kWarriorClassId);
  EXPECT_EQ(game.pumps, 1);
  EXPECT_EQ(game.saves, 1);
  EXPECT_EQ(game.savedName, u"Tester") << "saved after the player was named";
  EXPECT_EQ(game.savedGold, 0u);
  EXPECT_EQ(game.savedItems, 0u) << "the old items went before the starting items";
}

TEST_F(CreationTest, PlayOutsideANewGameSavesAndOpensNothing) {
  // Replaces the 0 that SetUp stored; TearDown puts the default back, so the value does not reach
  // later tests.
  core::gConfig().setConfigInt(cfg::kGameType, 1);
  // An earlier Back left the main menu as the next screen.
  click(kCharacterCreationScreenId, kCreationBack);
  m.closeAllScreens();
  m.pushScreen(kCharacterCreationScreenId);
  type(u"Tester");
  click(kCharacterCreationScreenId, kCreationWizard);
  EXPECT_TRUE(click(kCharacterCreationScreenId, kCreationPlay));
  EXPECT_FALSE(m.isScreenOpen(kCharacterCreationScreenId));
  // The Back pressed earlier aimed at the main menu. An empty list shows that the reopened screen
  // forgot that target and that Play set none of its own.
  EXPECT_TRUE(m.openScreens().empty());
  EXPECT_EQ(game.recordedClass, -1) << "only a new game records the class and name";
  EXPECT_EQ(game.startingItemsFor, kWizardClassId);
  EXPECT_EQ(game.saves, 1);
  EXPECT_EQ(game.savedName, u"Tester");
}

TEST_F(CreationTest, BackAndEscapeReturnToTheMainMenu) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Back");
    // The first round ends with the main menu open, so it has to go before the second round can
    // show that Escape opens it too.
    m.closeAllScreens();
    m.pushScreen(kCharacterCreationScreenId);
    type(u"Ann");
    const bool taken = escape ? keyDown(platform::VK_ESCAPE) : click(kCharacterCreationScreenId, kCreationBack);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(m.isScreenOpen(kCharacterCreationScreenId));
    EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
    EXPECT_EQ(game.saves, 0);
  }
}

}  // namespace

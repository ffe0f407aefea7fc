// The load screen over hand-written saves in the user folder: what a save's
// head reads as (and which heads are refused, with or without a message),
// the eight entries it lists, choosing one, and loading it or staying when
// the load fails.
#include "ui/load_game_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "tests/support/output_checks.h"
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/save_header.h"
#include "ui/screen_manager.h"

namespace {

using namespace ui;
using platform::utf16ToUtf8;

// Builds the four head lines the tests vary, each ended by LF. Nothing is checked or escaped, so a
// caller can pass a class the game does not know, a version such as 3, or a code unit list like
// <72,105,> as the name. save("Bob", "rogue", 7) gives version=2, playerName=Bob,
// playerClass=rogue and levelBase=7.
std::string save(const std::string& name, const std::string& cls, int level, int version = 2) {
  return "version=" + std::to_string(version) + "\nplayerName=" + name + "\nplayerClass=" + cls +
         "\nlevelBase=" + std::to_string(level) + "\n";
}

// Takes the place of the game's loader and keeps a record of its calls. A load attempt goes into
// loaded whatever answer says, while resumed grows only when the screen goes on to set the save to
// resume from. Setting answer to false makes the loads that follow fail.
struct Loader : SavedGameLoader {
  bool answer = true;
  std::vector<std::string> loaded;
  std::vector<std::pair<std::string, uint32_t>> resumed;
  bool loadSavedGame(const char16_t* name) override {
    // The name is converted on the spot, so the record owns its text and does not depend on the
    // caller's pointer.
    loaded.push_back(utf16ToUtf8(name));
    return answer;
  }
  void setResumeSave(const char16_t* name, uint32_t level) override { resumed.emplace_back(utf16ToUtf8(name), level); }
};

// Runs the load screen against real files in the user folder and a recording loader. A test writes
// its saves first and then calls open(), since the list is expected to be filled as soon as the
// screen is pushed.
struct LoadScreen : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  Loader loader;

  void SetUp() override {
    UiFixture::SetUp();
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    setSavedGameLoader(&loader);
    m.createScreens();
  }
  void TearDown() override {
    // The screens are destroyed while the loader is still registered. The pointer is cleared
    // afterwards because the loader is a member and dies with the fixture.
    m.destroyScreens();
    setSavedGameLoader(nullptr);
    UiFixture::TearDown();
  }
  void writeSave(const std::string& file, const std::string& text) const {
    // Binary mode keeps the line ends as given, which the CR LF case relies on. The temporary
    // stream closes at the end of the statement, so the file is complete before anything reads it.
    // The file name is appended to userFolder with no separator added.
    std::ofstream(userFolder + file, std::ios::binary) << text;
  }
  std::string path(const std::string& file) const { return userFolder + file; }
  LoadGameScreen& open() {
    m.pushScreen(kLoadGameScreenId);
    return *dynamic_cast<LoadGameScreen*>(m.screenById(kLoadGameScreenId));
  }
  // Gives the midpoint of a control in the form onMouse takes. An unknown id fails the expectation
  // and yields a zero point, so the test goes on and reports the id.
  static ControlPoint centre(const Screen& s, uint16_t id) {
    const Control* c = s.findControl(id);
    EXPECT_NE(c, nullptr) << id;
    return c ? ControlPoint{(c->left + c->right) / 2, (c->top + c->bottom) / 2} : ControlPoint{};
  }
  // Calls the screen's own handler, past the manager's dispatch. Event 0 is a press; the double
  // click tests send event 2 themselves.
  void press(Screen& s, uint16_t id, uint32_t event = 0) {
    tick(0.5f);  // past the click guard
    EXPECT_TRUE(s.onMouse(event, centre(s, id)));
  }
  // The texts of the entries shown, in order.
  static std::vector<std::string> shown(const LoadGameScreen& s) {
    std::vector<std::string> texts;
    for (uint16_t k = 0; k < kLoadEntries; ++k) {
      // Entry k owns two controls, the button 2k+1 and the text picture 2k+2. Entry 0 has ids 1
      // and 2 and entry 7 has 15 and 16, which leaves 17 for Back and 18 for Play.
      const Control* button = s.findControl(static_cast<uint16_t>(2 * k + 1));
      const Control* picture = s.findControl(static_cast<uint16_t>(2 * k + 2));
      EXPECT_EQ(button->hidden, picture->hidden) << "entry " << k;
      if (!picture->hidden) texts.push_back(utf16ToUtf8(picture->text.c_str()));
    }
    return texts;
  }
};

// Rewrites one file for each case and reads it back. A refused head can leave part of its data
// behind: the unknown class word is met after the name, so the name stays Ann, the class reads 136
// as for a warrior, and the level is still 1.
TEST_F(LoadScreen, HeadersReadTheirNameClassAndLevelOrAreRefused) {
  // Far longer than the 255 characters kept. The class and level after it must still be found, so
  // the rest of the long line has to be skipped.
  const std::string longName(2000, 'a');
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::string name;
    int32_t playerClass;
    uint32_t level;
    std::string box;  // "" none; "@" stands for the file's path
  } cases[] = {
      {"version 2 code unit list", save("<72,105,>", "wizard", 3), true, "Hi", 137, 3, ""},
      {"version 2 plain name ending in CR LF", "version=2\nplayerName=Mira Vell\r\nplayerClass=cleric\nlevelBase=12\n",
       true, "Mira Vell", 139, 12, ""},
      {"version 1 name ends at the first blank", save("Bob Smith", "rogue", 7, 1), true, "Bob", 138, 7, ""},
      {"class word in capitals", save("Ann", "WARRIOR", 2), true, "Ann", 136, 2, ""},
      {"version 3", save("Ann", "warrior", 2, 3), false, "", -1, 1, "Unknown save game version '@'"},
      {"version 0, silently", save("Ann", "warrior", 2, 0), false, "", -1, 1, ""},
      {"no version line at all", "hello\n", false, "", -1, 1, ""},
      {"name line without =", "version=2\nplayerName Ann\nplayerClass=warrior\nlevelBase=2\n", false, "", -1, 1,
       "Bad user name in save game '@' 'playerName Ann'"},
      {"paladin, silently", save("Ann", "paladin", 2), false, "Ann", 136, 1, ""},
      {"a class word longer than any class", save("Ann", "warriorwarriorwarriorwarrior", 2), false, "Ann", 136, 1, ""},
      {"an over-long name line", save(longName, "rogue", 5), true, std::string(255, 'a'), 138, 5, ""},
      {"a code unit 0 ends the list", save("<72,0,105,>", "wizard", 1), true, "H", 137, 1, ""},
      {"a code unit above 65535 ends the list", save("<72,65536,105,>", "wizard", 1), true, "H", 137, 1, ""},
      {"a missing comma ends the list", save("<72,105>", "wizard", 1), true, "H", 137, 1, ""},
      {"> ends the list", save("<72,105,>,74,", "wizard", 1), true, "Hi", 137, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeSave("Case.velmorrow", c.text);
    // Boxes pile up in the fixture, so the last case's message must go before this one is
    // compared.
    system.boxes.clear();
    SaveHeader header;
    EXPECT_EQ(readSaveHeader(u"Case.velmorrow", header), c.ok);
    // The name is skipped only for a refused head that expects none. The refused class cases still
    // check that Ann was read.
    if (c.ok || !c.name.empty()) EXPECT_EQ(utf16ToUtf8(header.playerName), c.name);
    EXPECT_EQ(header.playerClass, c.playerClass);
    EXPECT_EQ(header.levelBase, c.level);
    std::string box = c.box;
    // The folder is known only at run time, so the table holds a mark in its place. The message is
    // expected to give the full path although the reader was passed the bare file name.
    if (const size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, path("Case.velmorrow"));
    // An empty box means no message at all, so a silent refusal fails here if it raises one.
    EXPECT_EQ(testing_support::boxTexts(system), box.empty() ? std::vector<std::string>{} : std::vector{box});
  }
}

TEST_F(LoadScreen, AMissingSaveIsReported) {
  SaveHeader header;
  EXPECT_FALSE(readSaveHeader(u"Nobody", header));
  EXPECT_EQ(testing_support::boxTexts(system), std::vector<std::string>{"Unable to open save game 'Nobody'"});
}

// Eleven saves are written and two are refused, A3 for its class and A5 for its version, so nine
// are kept and eight shown. Later saves move up into the gaps: Bob from A4 becomes the third
// entry. The text file is passed over although its content is a valid head.
TEST_F(LoadScreen, NineSavesShowTheFirstEightThatReadWithDamagedOnesReplaced) {
  writeSave("A1.velmorrow", save("Aldric", "warrior", 4));
  writeSave("A2.velmorrow", save("Hi", "Wizard", 2));
  writeSave("A3.velmorrow", save("Paul", "paladin", 9));  // dropped silently
  writeSave("A4.velmorrow", save("Bob", "rogue", 7));
  writeSave("A5.velmorrow", save("Future", "warrior", 1, 3));  // reported
  writeSave("A6.velmorrow", save("Mira", "cleric", 12));
  writeSave("A7.velmorrow", save("Cai", "warrior", 1));
  writeSave("A8.velmorrow", save("Dee", "wizard", 5));
  writeSave("A9.velmorrow", save("Eve", "warrior", 6));
  writeSave("B1.velmorrow", save("Fay", "warrior", 8));
  writeSave("B2.velmorrow", save("Gus", "warrior", 3));
  writeSave("notes.txt", save("Not", "warrior", 3));
  LoadGameScreen& s = open();
  EXPECT_EQ(shown(s),
            (std::vector<std::string>{"Aldric\nWarrior\nLevel : 4", "Hi\nWizard\nLevel : 2", "Bob\nRogue\nLevel : 7",
                                      "Mira\nCleric\nLevel : 12", "Cai\nWarrior\nLevel : 1", "Dee\nWizard\nLevel : 5",
                                      "Eve\nWarrior\nLevel : 6", "Fay\nWarrior\nLevel : 8"}));
  EXPECT_EQ(testing_support::boxTexts(system),
            std::vector<std::string>{"Unknown save game version '" + path("A5.velmorrow") + "'"});
  // This is an assertion because the next line reads index 8, which exists only with nine names.
  ASSERT_EQ(s.saveNames.count, 9u) << "the two damaged ones left out, the one past the eighth kept";
  EXPECT_EQ(utf16ToUtf8(s.saveNames.items[8]), "B2.velmorrow");
  // Ids 1, 3 and 5 are the buttons of the first three entries: Aldric, Hi and Bob.
  const Button& warrior = *asButton(s.findControl(1));
  const Button& wizard = *asButton(s.findControl(3));
  const Button& rogue = *asButton(s.findControl(5));
  EXPECT_EQ(warrior.normalTextureName, u"ui-warrior.tex");
  EXPECT_EQ(warrior.pressedTextureName, u"ui-warriorload.tex");
  EXPECT_EQ(wizard.normalTextureName, u"ui-wizard.tex");
  EXPECT_EQ(rogue.pressedTextureName, u"ui-wizardload.tex") << "every class but the warrior's";
  // Ids 7 and 8 belong to the fourth entry, Mira at level 12.
  EXPECT_EQ(s.findControl(8)->userValue, 12) << "both controls keep the level";
  EXPECT_EQ(s.findControl(7)->userValue, 12);
}

TEST_F(LoadScreen, AClickSelectsAndPlayLoadsWithAFadeBeforeTheWorldMap) {
  writeSave("Aldric.velmorrow", save("Aldric", "warrior", 4));
  writeSave("Bob.velmorrow", save("Bob", "rogue", 7));
  LoadGameScreen& s = open();
  // Id 3 is the button of entry 1, which is Bob at level 7.
  press(s, 3);
  EXPECT_EQ(s.selectedIndex, 1);
  EXPECT_EQ(s.selectedLevel, 7u);
  EXPECT_TRUE(asButton(s.findControl(3))->pressed);
  press(s, 2);
  EXPECT_EQ(s.selectedIndex, 0) << "the text picture selects too";
  EXPECT_TRUE(asButton(s.findControl(1))->pressed);
  EXPECT_FALSE(asButton(s.findControl(3))->pressed) << "only the selected entry's button is down";
  EXPECT_TRUE(loader.loaded.empty());
  // Play hands the loader the save's file name, not the player's name, and then passes the same
  // name with the selected level to setResumeSave.
  press(s, 18);
  EXPECT_EQ(loader.loaded, std::vector<std::string>{"Aldric.velmorrow"});
  EXPECT_EQ(loader.resumed, (std::vector<std::pair<std::string, uint32_t>>{{"Aldric.velmorrow", 4}}));
  EXPECT_EQ(s.fadeMode, kFadingOut) << "Play fades out";
  EXPECT_EQ(s.nextScreen, kWorldMapScreenId);
  // Back would lead to the main menu, so an unchanged nextScreen shows that the press was ignored.
  press(s, 17);
  EXPECT_EQ(loader.loaded.size(), 1u) << "nothing while the screen fades out";
  EXPECT_EQ(s.nextScreen, kWorldMapScreenId);
  EXPECT_FALSE(m.isScreenOpen(kWorldMapScreenId));
  // Three seconds of frames outlast the fade. The screen's draw is called directly because no
  // frame loop runs here.
  for (int frame = 0; frame < 30; ++frame) {
    tick(0.1f);
    s.draw();
  }
  EXPECT_FALSE(m.isScreenOpen(kLoadGameScreenId));
  EXPECT_TRUE(m.isScreenOpen(kWorldMapScreenId)) << "the world map once the fade is over";
}

TEST_F(LoadScreen, ADoubleClickOnEntryThreesTextLoadsItAtOnce) {
  for (const char* name : {"Ann", "Ben", "Cai", "Dee"})
    writeSave(std::string(name) + ".velmorrow", save(name, "wizard", 3));
  LoadGameScreen& s = open();
  press(s, 6);  // the press that begins the double click
  // No time passes after the press, so the double click must get through inside the click guard.
  // Id 6 is the text of the third entry, Cai.
  s.onMouse(2, centre(s, 6));
  EXPECT_EQ(loader.loaded, std::vector<std::string>{"Cai.velmorrow"});
  EXPECT_EQ(loader.resumed, (std::vector<std::pair<std::string, uint32_t>>{{"Cai.velmorrow", 3}}));
  EXPECT_FALSE(m.isScreenOpen(kLoadGameScreenId)) << "closed at once";
  EXPECT_TRUE(m.isScreenOpen(kWorldMapScreenId));
}

TEST_F(LoadScreen, PlayWithoutASelectionOrAFailedLoadStaysOnTheScreen) {
  writeSave("Ann.velmorrow", save("Ann", "warrior", 2));
  LoadGameScreen& s = open();
  press(s, 18);
  // Reading the last box needs at least one to exist.
  ASSERT_FALSE(system.boxes.empty());
  EXPECT_EQ(system.boxes.back().text, u"Select a character to play");
  EXPECT_TRUE(m.isScreenOpen(kLoadGameScreenId));
  EXPECT_NE(s.fadeMode, kFadingOut);
  EXPECT_TRUE(loader.loaded.empty());

  // From here on the loader refuses, so both Play and the double click below are recorded as
  // attempts that lead nowhere.
  loader.answer = false;
  press(s, 1);
  press(s, 18);
  EXPECT_EQ(loader.loaded, std::vector<std::string>{"Ann.velmorrow"});
  EXPECT_TRUE(loader.resumed.empty()) << "a failed load is not resumed from";
  EXPECT_TRUE(m.isScreenOpen(kLoadGameScreenId));
  EXPECT_NE(s.fadeMode, kFadingOut);
  EXPECT_FALSE(m.isScreenOpen(kWorldMapScreenId));
  s.onMouse(2, centre(s, 2));
  EXPECT_EQ(loader.loaded.size(), 2u);
  EXPECT_TRUE(m.isScreenOpen(kLoadGameScreenId)) << "nor does a failed double click leave";
}

TEST_F(LoadScreen, BackAndEscapeReturnToTheMainMenu) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Back");
    LoadGameScreen& s = open();
    if (escape) EXPECT_TRUE(s.onKey(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
    else press(s, 17);
    EXPECT_FALSE(m.isScreenOpen(kLoadGameScreenId));
    EXPECT_TRUE(m.isScreenOpen(kMainMenuScreenId));
    // The main menu is removed so that the second pass starts with no screen left over from the
    // first.
    m.popScreen(kMainMenuScreenId, true);
  }
  LoadGameScreen& s = open();
  EXPECT_TRUE(s.onKey(nullptr, platform::WM_CHAR, u'a', 0)) << "every key is consumed";
  EXPECT_TRUE(m.isScreenOpen(kLoadGameScreenId));
}

}  // namespace

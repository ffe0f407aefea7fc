/*
 * Offers the saved games as a grid of entries and starts the chosen one. open() reads the list of
 * saves and fills the entries, dropping saves it cannot show, so that entry k and saveNames item k
 * stay the same game. A click selects an entry; Play or a double click passes its name to the
 * installed SavedGameLoader. Where to go next is noted in nextScreen, and closed() pushes that
 * screen once this one is gone.
 */
#include "ui/load_game_screen.h"

#include <iterator>

#include "audio/ui_sound_table.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/character_sheet.h"
#include "ui/picture_control.h"
#include "ui/save_header.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

SavedGameLoader gDefaultLoader;
// Never null: setSavedGameLoader puts the default back when given null. The loader is not owned
// here, so it must outlive its use.
SavedGameLoader* gLoader = &gDefaultLoader;

// Entry k is the button 2k + 1 and the text picture 2k + 2.
const LayoutRecord kLoadLayout[] = {
    {0, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},     {2, 6, 5, 117, 5, 480, 147, u"GAME 1", nullptr},
    {1, 1, 0, 100, 0, 260, 196, nullptr, nullptr},    {4, 6, 5, 117, 165, 480, 307, u"GAME 2", nullptr},
    {3, 1, 0, 100, 160, 260, 356, nullptr, nullptr},  {6, 6, 5, 117, 325, 480, 467, u"GAME 3", nullptr},
    {5, 1, 0, 100, 320, 260, 516, nullptr, nullptr},  {8, 6, 5, 117, 485, 480, 627, u"GAME 4", nullptr},
    {7, 1, 0, 100, 480, 260, 676, nullptr, nullptr},  {10, 6, 5, 529, 5, 892, 147, u"GAME 5", nullptr},
    {9, 1, 0, 512, 0, 672, 196, nullptr, nullptr},    {12, 6, 5, 529, 165, 892, 307, u"GAME 6", nullptr},
    {11, 1, 0, 512, 160, 672, 356, nullptr, nullptr}, {14, 6, 5, 529, 325, 892, 467, u"GAME 7", nullptr},
    {13, 1, 0, 512, 320, 672, 516, nullptr, nullptr}, {16, 6, 5, 529, 485, 892, 627, u"GAME 8", nullptr},
    {15, 1, 0, 512, 480, 672, 676, nullptr, nullptr}, {17, 1, 3, 32, 688, 160, 736, u"Back", nullptr},
    {18, 1, 3, 863, 688, 991, 736, u"Play", nullptr},
};

constexpr uint16_t kFirstEntry = 1, kLastEntry = 16, kBack = 17, kPlay = 18;

// Both halves of an entry count, the button and the text picture, so a click on either selects it.
bool isEntry(const Control* c) { return c && c->id >= kFirstEntry && c->id <= kLastEntry; }

}  // namespace

void setSavedGameLoader(SavedGameLoader* loader) { gLoader = loader ? loader : &gDefaultLoader; }
SavedGameLoader& savedGameLoader() { return *gLoader; }

LoadGameScreen::LoadGameScreen() { noFade = 1; }

LoadGameScreen::~LoadGameScreen() { clearNames(); }

uint32_t LoadGameScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kLoadGameScreenId;
  if (outTable) *outTable = kLoadLayout;
  return static_cast<uint32_t>(std::size(kLoadLayout));
}

bool LoadGameScreen::create() {
  if (!createFromLayout()) return false;
  if (PictureControl* background = asPicture(findControl(0))) {
    background->setTexture(u"ui-worldmapcloudy.tex");
    background->texU = 1.0f;
    background->texV = 0.66796875f;
  }
  for (uint16_t k = 0; k < kLoadEntries; ++k) {
    // Every entry starts with the warrior textures; fillLoadEntry sets the pair that fits the
    // class of the save.
    if (Button* b = asButton(findControl(static_cast<uint16_t>(2 * k + 1))))
      b->setButtonTextures(u"ui-warrior.tex", u"ui-warriorload.tex");
    if (PictureControl* p = asPicture(findControl(static_cast<uint16_t>(2 * k + 2)))) {
      p->setTexture(u"ui-backing.tex");
      p->textInset = 20;
      p->font = 2;
    }
  }
  return true;
}

void LoadGameScreen::destroy() {
  clearNames();
  Screen::destroy();
}

// The array owns its strings, each allocated with new[]. Setting the count to 0 makes a second
// call harmless, as when the destructor follows destroy().
void LoadGameScreen::clearNames() {
  for (uint32_t i = 0; i < saveNames.count; ++i) delete[] saveNames.items[i];
  saveNames.count = 0;
}

// Everything that can fail is checked before a control is touched, so on false the entry stays
// hidden, as open() left it. A class without a word counts as a failure too.
bool LoadGameScreen::fillLoadEntry(uint16_t buttonId, uint16_t pictureId, const char16_t* saveName) {
  SaveHeader header;
  if (!readSaveHeader(saveName, header)) return false;
  const char16_t* word = classWord(header.playerClass);
  if (!word) return false;
  Button* button = asButton(findControl(buttonId));
  Control* picture = findControl(pictureId);
  if (!button || !picture) return false;
  button->setHiddenDisabled(false, false);
  picture->setHiddenDisabled(false, false);
  // Class 136 gets the warrior textures, any other class with a word the wizard ones.
  if (header.playerClass == 136) button->setButtonTextures(u"ui-warrior.tex", u"ui-warriorload.tex");
  else button->setButtonTextures(u"ui-wizard.tex", u"ui-wizardload.tex");
  char16_t text[kSaveNameLength + 64];
  core::formatString(text, std::size(text), u"%s\n%s\nLevel : %ld", header.playerName, word,
                     static_cast<int32_t>(header.levelBase));
  picture->setText(text, -1);
  // The level goes on both controls because select() reads it from whichever of the two was
  // clicked.
  button->userValue = static_cast<int32_t>(header.levelBase);
  picture->userValue = static_cast<int32_t>(header.levelBase);
  return true;
}

void LoadGameScreen::open() {
  Screen::open();
  selectedIndex = -1;
  selectedLevel = 1;
  nextScreen = -1;
  fadeOutOnClose = 0;
  // The names from the last opening are freed before the list is read again.
  clearNames();
  core::gGameFileSystem().listSavedGames(saveNames);
  // All entries are hidden and disabled first; only those filled below come back, so a shorter
  // list leaves no old entries behind.
  for (uint16_t id = kFirstEntry; id <= kLastEntry; ++id)
    if (Control* c = findControl(id)) {
      c->setHiddenDisabled(true, true);
      if (Button* b = asButton(c)) b->pressed = 0;
    }
  for (uint32_t k = 0; k < kLoadEntries; ++k) {
    // A save that cannot be shown is removed and the next one moves into its place, so the same k
    // is tried again. With A, a broken save and C, entry 0 shows A and entry 1 ends up with C.
    // Names beyond the last entry stay in the list without being shown.
    while (k < saveNames.count) {
      const auto button = static_cast<uint16_t>(2 * k + 1);
      if (fillLoadEntry(button, static_cast<uint16_t>(button + 1), saveNames.items[k])) break;
      delete[] saveNames.items[k];
      core::removeArrayAt(saveNames, k);
    }
  }
}

void LoadGameScreen::closed() {
  Screen::closed();
  // -1 means that no destination was chosen, and nothing is pushed.
  if (nextScreen >= 0) gScreenManager().pushScreen(nextScreen);
}

bool LoadGameScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  // Ignored during the fade-out, so Escape cannot replace the destination that load() has already
  // set.
  if (message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE && fadeMode != kFadingOut) {
    audio::playUiSound(audio::kUiButtonPush);
    nextScreen = kMainMenuScreenId;
    gScreenManager().popScreen(kLoadGameScreenId, true);
  }
  return true;
}

void LoadGameScreen::select(const Control& entry) {
  // Maps both ids of a pair to one entry by whole division: button 5 gives 4 / 2 = 2 and picture 6
  // gives 5 / 2 = 2.
  selectedIndex = (entry.id - 1) / 2;
  selectedLevel = static_cast<uint32_t>(entry.userValue);
  audio::playUiSound(audio::kUiButtonPush);
  // Only the chosen button stays pressed, so the entries behave like radio buttons.
  for (uint16_t k = 0; k < kLoadEntries; ++k)
    if (Button* b = asButton(findControl(static_cast<uint16_t>(2 * k + 1))))
      b->pressed = static_cast<int32_t>(k) == selectedIndex ? 1 : 0;
}

// A save that failed to load keeps the screen and is not resumed from:
// the next save would otherwise write over the good file.
void LoadGameScreen::load() {
  // Callers make sure something is selected: a double click selects first, and Play checks for a
  // negative index.
  const char16_t* name = core::ptrArrayAt(saveNames, static_cast<uint32_t>(selectedIndex));
  if (!name || !savedGameLoader().loadSavedGame(name)) {
    // Takes back the flag that Play set before calling.
    fadeOutOnClose = 0;
    return;
  }
  savedGameLoader().setResumeSave(name, selectedLevel);
  // Set before the close is requested, since closed() reads it to find the next screen.
  nextScreen = kWorldMapScreenId;
  gScreenManager().closeScreenWithFade(kLoadGameScreenId);
}

bool LoadGameScreen::onMouse(uint32_t event, ControlPoint position) {
  // Clicks count only while the screen is fully open, so a second press during the fade cannot
  // load again.
  if (fadeMode == kFadingOut || state != kScreenOpen) return true;
  if (event != 0 && event != 2) return true;
  // The press of a double click has just taken the click guard.
  Control* hit = event == 2 ? controlUnderPoint(position) : controlAtPoint(position);
  if (!hit) return true;
  // A double click loads an entry directly; on Back, Play or the background it does nothing.
  if (event == 2) {
    if (isEntry(hit)) {
      select(*hit);
      load();
    }
    return true;
  }
  if (isEntry(hit)) {
    select(*hit);
  } else if (hit->id == kBack) {
    pressButton(asButton(hit));
    nextScreen = kMainMenuScreenId;
    gScreenManager().popScreen(kLoadGameScreenId, true);
  } else if (hit->id == kPlay) {
    fadeOutOnClose = 1;
    pressButton(asButton(hit));
    // Without a selection the fade flag is withdrawn and the screen stays open after the message.
    if (selectedIndex < 0) {
      fadeOutOnClose = 0;
      core::showErrorBox(u"Select a character to play");
    } else {
      load();
    }
  }
  return true;
}

}  // namespace ui

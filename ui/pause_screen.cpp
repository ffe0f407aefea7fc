/*
 * Runs the in-game overlay and the way from it to the main menu. Options pushes another screen and
 * Return to Game pops this one, while Save & Exit only puts a question whose answer comes back
 * later through dialogResult. A yes there gives up the quest, writes a journal line and calls
 * exitToMainMenu, which saves and asks for a restart through the installed PauseSeams object.
 */
#include "ui/pause_screen.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/input_map.h"
#include "ui/journal_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kOptionsButton = 0;
constexpr uint16_t kSaveExitButton = 1;
constexpr uint16_t kReturnButton = 2;
constexpr uint16_t kGreyVeil = 3;

const LayoutRecord kPauseLayout[] = {
    {kGreyVeil, 9, 0, 0, 0, 1024, 768, nullptr, nullptr},
    {kOptionsButton, 1, 3, 372, 200, 652, 250, u"Options", nullptr},
    {kSaveExitButton, 1, 3, 372, 280, 652, 330, u"Save & Exit", nullptr},
    {kReturnButton, 1, 3, 372, 360, 652, 410, u"Return to Game", nullptr},
};

PauseSeams gDefaultSeams;
PauseSeams* gSeams = &gDefaultSeams;

void setGreyTexture(Screen& s) {
  if (PictureControl* veil = asPicture(s.findControl(kGreyVeil))) veil->setTexture(u"ui-grayscreen.tex");
}

}  // namespace

// Only the pointer is kept, so an installed object must stay alive until another one, or null,
// takes its place.
void setPauseSeams(PauseSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }
PauseSeams& pauseSeams() { return *gSeams; }

void exitToMainMenu(int32_t closingScreen, bool toWorldMap) {
  auto& config = core::gConfig();
  config.setConfigInt(cfg::kUserCamera, 0);
  ScreenManager& screens = gScreenManager();
  screens.pushScreen(kMainMenuScreenId);
  config.setConfigInt(cfg::kAttractMode, 1);
  gInputMap().currentContext = 0;
  config.setConfigInt(cfg::kEditorModeStart, 0);
  editorMode = false;
  // A negative id skips the close. The main menu has been pushed before the old screen starts to
  // go.
  if (closingScreen >= 0) screens.closeScreenWithFade(closingScreen);
  pauseSeams().saveCurrentGame();
  pauseSeams().requestRestart(toWorldMap);
}

PauseScreen::PauseScreen() { noFade = 1; }

uint32_t PauseScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kPauseScreenId;
  if (outTable) *outTable = kPauseLayout;
  return static_cast<uint32_t>(std::size(kPauseLayout));
}

bool PauseScreen::create() {
  if (!createFromLayout()) return false;
  // A picture control starts with the default background texture, so the veil's own can be set
  // only once the controls exist.
  setGreyTexture(*this);
  return true;
}

void PauseScreen::open() {
  Screen::open();
  setGreyTexture(*this);
  // Each opening has to swallow one Escape character again; otherwise a second opening could close
  // on the very key press that caused it.
  escapeSeen = 0;
}

bool PauseScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == platform::WM_CHAR && wParam == 27) {
    // The first Escape character belongs to the key press that opened us.
    if (!escapeSeen) escapeSeen = 1;
    else gScreenManager().popScreen(id, false);
  }
  return true;
}

bool PauseScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (event != 0) return true;
  for (uint16_t which : {kOptionsButton, kSaveExitButton, kReturnButton}) {
    Button* b = asButton(findControl(which));
    if (!b || !b->clickTest(p, false)) continue;
    pressButton(b);
    if (which == kOptionsButton) gScreenManager().pushScreen(kOptionsScreenId);
    else if (which == kSaveExitButton) showQuestionDialog(this, kSaveAndExitQuestion, u"Save and exit?");
    else gScreenManager().popScreen(id, false);
    break;
  }
  return true;
}

void PauseScreen::dialogResult(int32_t kind, uint32_t value, int32_t result) {
  if (kind != 1 || value != kSaveAndExitQuestion || result != 1) return;
  // The quest is given up first because exitToMainMenu saves the game, and that save is to be made
  // without it. The resume save is cleared last, after the saving is done.
  pauseSeams().abandonCurrentQuest();
  addJournalEntry(u"\n<color:1,0,0>Quest abandoned</color>\n");
  exitToMainMenu(kPauseScreenId, false);
  pauseSeams().clearResumeSave();
}

}  // namespace ui

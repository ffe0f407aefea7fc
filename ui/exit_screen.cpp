/*
 * Brings the program to its end through one path: a key, a click on an area or the run-out
 * countdown calls requestEnd, which posts kMsgEndProgram to the main window. A click first stores
 * its choice in core::ExitAction. open resets the countdown and the request flag, so the screen
 * can be opened again.
 */
#include "ui/exit_screen.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/process_globals.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "ui/interface_clock.h"
#include "ui/picture_control.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kExitPicture = 0;
constexpr uint16_t kWebArea = 1;
constexpr uint16_t kWebLinkArea = 2;
constexpr uint16_t kMailArea = 3;
constexpr uint16_t kExitButton = 4;

const LayoutRecord kExitLayout[] = {
    {kExitPicture, 9, 0, 256, 128, 768, 640, nullptr, nullptr},
    {kWebArea, 6, 0, 263, 363, 759, 390, nullptr, u"Launch web browser"},
    {kWebLinkArea, 6, 0, 344, 565, 476, 589, nullptr, u"Launch web browser"},
    {kMailArea, 6, 0, 569, 564, 679, 591, nullptr, u"Launch email client"},
    {kExitButton, 1, 3, 464, 600, 560, 633, u"Exit", nullptr},
};

// What a click on each area leaves for the shutdown to open.
struct ClickArea {
  uint16_t control;
  int32_t exitAction;
};
// Both web areas leave the same action, 0; the mail area leaves 1 and the button 2.
constexpr ClickArea kClickAreas[] = {{kWebArea, 0}, {kWebLinkArea, 0}, {kMailArea, 1}, {kExitButton, 2}};

}  // namespace

ExitScreen::ExitScreen() { noFade = 1; }

uint32_t ExitScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kExitScreen;
  if (outTable) *outTable = kExitLayout;
  return static_cast<uint32_t>(std::size(kExitLayout));
}

void ExitScreen::open() {
  Screen::open();
  if (PictureControl* picture = asPicture(findControl(kExitPicture))) picture->setTexture(u"ui-exitscreen.tex");
  // These areas mark places in the exit picture. They are not painted, yet onMouse still tests
  // them for clicks.
  for (uint16_t area : {kWebArea, kWebLinkArea, kMailArea})
    if (PictureControl* p = asPicture(findControl(area))) p->notDrawn = 1;
  exitCountdown = kExitCountdownSeconds;
  endRequested = 0;
}

void ExitScreen::requestEnd() {
  // update calls this each frame once the countdown is below zero; the flag keeps that to one
  // posted message.
  if (endRequested) return;
  endRequested = 1;
  platform::win().postMessage(core::gMainWindow, kMsgEndProgram, 0, 0);
}

void ExitScreen::update() {
  Screen::update();
  // Real time: the countdown runs on while the game is paused.
  exitCountdown -= gInterfaceClock().realDelta;
  if (exitCountdown < 0.0f) requestEnd();
}

bool ExitScreen::draw() {
  const int32_t w = core::gConfig().getConfigInt(cfg::kWidth), h = core::gConfig().getConfigInt(cfg::kHeight);
  const float white[4] = {1, 1, 1, 1}, veil[4] = {0, 0, 0, 0.7f};
  // Drawn before the base class so that the veil lies behind the controls.
  drawControlQuad({0, 0, w, h}, 0, nullptr, tooltipTexture, 0, white, 1.0f, 1.0f, veil, false);
  return Screen::draw();
}

// Space is taken as a character, Escape and Return as key presses. Other keys are swallowed, and
// core::ExitAction is left as it was.
bool ExitScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  const bool space = message == platform::WM_CHAR && wParam == 32;
  const bool key = message == platform::WM_KEYDOWN && (wParam == platform::VK_ESCAPE || wParam == platform::VK_RETURN);
  if (space || key) requestEnd();
  return true;
}

bool ExitScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (event != 0) return true;
  for (const ClickArea& area : kClickAreas) {
    Control* c = findControl(area.control);
    if (c && c->clickTest(p, false)) {
      // Set before the end is requested, so the choice is in place when the message is handled. A
      // click outside the areas ends nothing.
      core::ExitAction = area.exitAction;
      requestEnd();
      break;
    }
  }
  return true;
}

}  // namespace ui

/*
 * Shows a modal panel with an Ok button and closes on Return or a click on Ok. layout() places
 * both controls around the screen centre, open() sets the panel's picture, and the two input
 * handlers pop the screen and then pass the event on to Screen.
 */
#include "ui/message_box_screen.h"

#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kPanel = 0;
constexpr uint16_t kOk = 1;

const LayoutRecord kMessageBoxLayout[] = {
    {kPanel, 6, 5, 0, 0, 320, 240, nullptr, nullptr},
    {kOk, 1, 3, 0, 0, 40, 40, u"Ok", nullptr},
};

}  // namespace

MessageBoxScreen::MessageBoxScreen() {
  modal = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t MessageBoxScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kMessageBoxScreen;
  if (outTable) *outTable = kMessageBoxLayout;
  return static_cast<uint32_t>(std::size(kMessageBoxLayout));
}

// Replaces the rectangles of the layout table, which serve only until then. With the centre at
// 512, 384 the panel covers 262..762 by 284..484 and Ok 412..612 by 424..474. Before creation
// there are no controls to place.
void MessageBoxScreen::layout() {
  if (!created) return;
  const ControlPoint c = screenCentre();
  if (Control* panel = findControl(kPanel)) panel->setRect(c.x - 250, c.y - 100, c.x + 250, c.y + 100);
  if (Control* ok = findControl(kOk)) ok->setRect(c.x - 100, c.y + 40, c.x + 100, c.y + 90);
}

void MessageBoxScreen::open() {
  Screen::open();
  if (PictureControl* panel = asPicture(findControl(kPanel))) {
    panel->pictureOnlyWithoutText = 0;
    panel->setTexture(u"message.tex");
  }
}

bool MessageBoxScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A box already fading out takes no more input, so a repeated Return can't pop it twice.
  if (fadeMode == kFadingOut) return false;
  if (message == platform::WM_KEYDOWN && wParam == platform::VK_RETURN) gScreenManager().popScreen(id, false);
  return Screen::onKey(window, message, wParam, lParam);
}

bool MessageBoxScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  if (event == 0) {
    // Event 0 is a press. It counts only inside Ok, so a click elsewhere leaves the box open.
    if (Button* ok = asButton(findControl(kOk)); ok && ok->clickTest(p, false)) {
      pressButton(ok);
      gScreenManager().popScreen(id, false);
    }
  }
  return Screen::onMouse(event, p);
}

}  // namespace ui

/*
 * Shows a centred panel with a running count of seconds and lets the user cancel. Escape and the
 * Cancel button both set the cancelled flag and then pop the screen, and beginClose reads that
 * flag to tell the waiting screen, window or both. A close from elsewhere leaves the flag at zero
 * and reports nothing.
 */
#include "ui/progress_screen.h"

#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/interface_clock.h"
#include "ui/picture_control.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kPanel = 0;
constexpr uint16_t kLabel = 1;
constexpr uint16_t kCancel = 2;

// These rectangles do not last: layout() replaces all three with sizes in real pixels around the
// screen's centre.
const LayoutRecord kProgressLayout[] = {
    {kPanel, 6, 6, 0, 0, 320, 240, u"\nDoing something", nullptr},
    {kLabel, 6, 3, 0, 0, 320, 240, u"0", nullptr},
    {kCancel, 1, 3, 0, 0, 40, 40, u"Cancel", nullptr},
};

}  // namespace

ProgressScreen::ProgressScreen() {
  modal = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t ProgressScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kProgressScreen;
  if (outTable) *outTable = kProgressLayout;
  return static_cast<uint32_t>(std::size(kProgressLayout));
}

void ProgressScreen::layout() {
  if (!created) return;
  // The sizes do not scale with the resolution. At 1024x768 the centre is 512,384, which puts the
  // panel at 262,284 to 762,484 and Cancel at 402,414 to 622,474.
  const ControlPoint c = screenCentre();
  if (Control* panel = findControl(kPanel)) panel->setRect(c.x - 250, c.y - 100, c.x + 250, c.y + 100);
  if (Control* label = findControl(kLabel)) label->setRect(c.x - 100, c.y - 10, c.x + 100, c.y + 10);
  if (Control* cancel = findControl(kCancel)) cancel->setRect(c.x - 110, c.y + 30, c.x + 110, c.y + 90);
}

void ProgressScreen::open() {
  Screen::open();
  if (PictureControl* panel = asPicture(findControl(kPanel))) {
    panel->pictureOnlyWithoutText = 0;
    panel->setTexture(u"message.tex");
  }
  cancelled = 0;
  elapsed = 0.0f;
}

void ProgressScreen::update() {
  Screen::update();
  elapsed += gInterfaceClock().realDelta;
  // The cast drops the fraction, so 59.9 seconds still shows 59.
  if (Control* label = findControl(kLabel)) label->setValueSigned(static_cast<int32_t>(elapsed));
}

void ProgressScreen::beginClose() {
  Screen::beginClose();
  if (!cancelled) return;
  // The routing is forgotten once told: a fading close comes here twice.
  Screen* target = dialogTarget;
  platform::WindowHandle window = dialogWindow;
  dialogTarget = nullptr;
  dialogWindow = nullptr;
  // The fields are already empty here, so a receiver that closes this screen again from its
  // handler is not told a second time. Both receivers are told when both are set.
  if (target) target->dialogResult(1, kProgressCancelValue, 0);
  if (window) platform::win().sendMessage(window, kMsgQuestionAnswer, kProgressCancelValue, 0);
}

bool ProgressScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Once the fade-out runs, input is refused, so a second Escape cannot pop the screen again.
  if (fadeMode == kFadingOut) return false;
  if (message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE) {
    // The flag must be set before popScreen, because beginClose reports only when it finds it set.
    cancelled = 1;
    gScreenManager().popScreen(id, false);
  }
  return Screen::onKey(window, message, wParam, lParam);
}

bool ProgressScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  if (event == 0) {
    if (Button* cancel = asButton(findControl(kCancel)); cancel && cancel->clickTest(p, false)) {
      pressButton(cancel);
      // Cancel by click is a cancel as much as Escape is.
      cancelled = 1;
      gScreenManager().popScreen(id, false);
    }
  }
  return Screen::onMouse(event, p);
}

}  // namespace ui

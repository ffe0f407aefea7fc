/*
 * Lets the player type an address as four decimal fields and hands the answer to whoever asked for
 * it. showIpAddressDialog stores the routing on the screen and pushes it; open then resets the
 * answer and the focus. Keys go to the field named by focusField, while Ok or Return first has to
 * pass parseAddressSegments. Both ways out run through closeWith, which sets the result that
 * beginClose then delivers.
 */
#include "ui/ip_address_screen.h"

#include <string>

#include "platform/window/window_layer.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/edit_box.h"
#include "ui/picture_control.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr uint16_t kPanel = 0;
constexpr uint16_t kOk = 5;
constexpr uint16_t kCancel = 6;
constexpr int32_t kFieldLength = 3;

// The rectangles here are only placeholders: layout() places all seven controls around the screen
// centre.
const LayoutRecord kIpLayout[] = {
    {kPanel, 6, 6, 0, 0, 320, 240, u"\n\nEnter IP Address", nullptr},
    {1, 3, 1, 0, 0, 40, 40, u"0", nullptr},
    {2, 3, 1, 0, 0, 40, 40, u"0", nullptr},
    {3, 3, 1, 0, 0, 40, 40, u"0", nullptr},
    {4, 3, 1, 0, 0, 40, 40, u"0", nullptr},
    {kOk, 1, 3, 0, 0, 40, 40, u"Ok", nullptr},
    {kCancel, 1, 3, 0, 0, 40, 40, u"Cancel", nullptr},
};

// A field's text as a number; every character is a digit (typing takes no
// other), and at most three of them.
int32_t fieldValue(const std::u16string& text) {
  // Builds the number digit by digit: "192" runs 1, 19, 192. An empty text gives 0, and three
  // digits reach at most 999, so nothing overflows.
  int32_t v = 0;
  for (char16_t c : text) v = v * 10 + (c - u'0');
  return v;
}

}  // namespace

IpAddressScreen::IpAddressScreen() {
  modal = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
}

uint32_t IpAddressScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kIpAddressScreen;
  if (outTable) *outTable = kIpLayout;
  return static_cast<uint32_t>(std::size(kIpLayout));
}

void IpAddressScreen::layout() {
  if (!created) return;
  const ControlPoint c = screenCentre();
  if (Control* panel = findControl(kPanel)) panel->setRect(c.x - 250, c.y - 150, c.x + 250, c.y + 220);
  if (Control* ok = findControl(kOk)) ok->setRect(c.x - 225, c.y + 100, c.x - 25, c.y + 190);
  if (Control* cancel = findControl(kCancel)) cancel->setRect(c.x + 25, c.y + 100, c.x + 225, c.y + 190);
  // Offsets of the left edges from the centre. Each field is 50 wide with a gap of 5, so the first
  // covers -110 to -60 and the second starts at -55.
  const int32_t lefts[4] = {-110, -55, 0, 55};
  for (int i = 0; i < 4; ++i) {
    if (Control* f = findControl(static_cast<uint16_t>(i + 1)))
      f->setRect(c.x + lefts[i], c.y, c.x + lefts[i] + 50, c.y + 30);
  }
}

void IpAddressScreen::open() {
  Screen::open();
  result = -1;
  if (PictureControl* panel = asPicture(findControl(kPanel))) {
    panel->pictureOnlyWithoutText = 0;
    panel->setTexture(u"message.tex");
    panel->setHiddenDisabled(false, true);
  }
  for (uint16_t i = 1; i <= 4; ++i) {
    if (EditBox* f = asEditBox(findControl(i))) f->maxLength = kFieldLength;
  }
  focus(1);
}

// Moves the caret and the typing together: onKey looks up its target by focusField. The callers
// here pass only 1 to 4, which are also the control ids of the fields.
void IpAddressScreen::focus(int32_t field) {
  focusField = field;
  for (uint16_t i = 1; i <= 4; ++i) {
    if (EditBox* f = asEditBox(findControl(i))) f->caretVisible = i == field ? 1 : 0;
  }
}

// All four segments are stored before any is checked, so they change even when the answer is
// false. With 10, 300, 0 and 999 only the 300 is reported, as the check stops at the first bad
// one.
bool IpAddressScreen::parseAddressSegments() {
  for (uint16_t i = 1; i <= 4; ++i) {
    const EditBox* f = asEditBox(findControl(i));
    segments[i - 1] = f ? fieldValue(f->text) : 0;
  }
  for (int32_t s : segments) {
    if (s < 0 || s > 255) {
      showMessageDialog(this, 0, u"Invalid IP address segment %ld", s);
      return false;
    }
  }
  return true;
}

// The result has to be set before the pop, because beginClose reads it when it informs the asker.
void IpAddressScreen::closeWith(int32_t answer) {
  result = answer;
  gScreenManager().popScreen(id, false);
}

void IpAddressScreen::beginClose() {
  Screen::beginClose();
  // The routing is forgotten once told: a fading close comes here twice.
  Screen* target = dialogTarget;
  // The routing is copied and cleared before anyone is told, so a new routing set from within
  // dialogResult is not wiped afterwards.
  platform::WindowHandle window = dialogWindow;
  const uint32_t value = dialogValue;
  dialogTarget = nullptr;
  dialogWindow = nullptr;
  dialogValue = 0;
  if (target) target->dialogResult(1, value, result);
  if (window) platform::win().sendMessage(window, kMsgQuestionAnswer, value, result);
}

// Typing, backspace (8) and tab (9) are taken from WM_CHAR, the arrows, Return and Escape from
// WM_KEYDOWN. The characters 13 and 27 that Windows can send for the last two match no branch, so
// each press acts once.
bool IpAddressScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  EditBox* field = asEditBox(findControl(static_cast<uint16_t>(focusField)));
  if (message == platform::WM_CHAR) {
    const char16_t c = static_cast<char16_t>(wParam);
    if (c == 8) {
      if (field) field->backspace();
    } else if (c == 9) {
      focus(focusField == 4 ? 1 : focusField + 1);
    } else if (c >= u'0' && c <= u'9') {
      if (field) field->typeChar(c);
    }
  } else if (message == platform::WM_KEYDOWN) {
    if (wParam == platform::VK_RIGHT) {
      focus(focusField == 4 ? 1 : focusField + 1);
    } else if (wParam == platform::VK_LEFT) {
      focus(focusField == 1 ? 4 : focusField - 1);
    } else if (wParam == platform::VK_RETURN) {
      // A bad segment leaves the dialog open behind the message, so the entry can be corrected.
      if (parseAddressSegments()) closeWith(1);
    } else if (wParam == platform::VK_ESCAPE) {
      closeWith(-1);
    }
  }
  return true;
}

bool IpAddressScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  if (event != 0) return true;
  for (uint16_t i = 1; i <= 4; ++i) {
    if (Control* f = findControl(i); f && f->clickTest(p, false)) {
      focus(i);
      return true;
    }
  }
  if (Button* ok = asButton(findControl(kOk)); ok && ok->clickTest(p, false)) {
    pressButton(ok);
    if (parseAddressSegments()) closeWith(1);
  } else if (Button* cancel = asButton(findControl(kCancel)); cancel && cancel->clickTest(p, false)) {
    pressButton(cancel);
    closeWith(-1);
  }
  return true;
}

// The window route is cleared so that one left from an earlier use does not get this answer too.
// Without a registered screen the call does nothing and the target hears nothing.
void showIpAddressDialog(Screen* target, uint32_t value) {
  Screen* screen = gScreenManager().screenById(kIpAddressScreen);
  if (!screen) return;
  if (!screen->created) screen->create();
  screen->dialogTarget = target;
  screen->dialogWindow = nullptr;
  screen->dialogValue = value;
  gScreenManager().pushScreen(kIpAddressScreen);
}

}  // namespace ui

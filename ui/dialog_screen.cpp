/*
 * Shows one question or report at a time and sends its answer back. A request goes through
 * present, which holds back one raised while another is being set up, and presentNow, which sets
 * text, buttons and routing before pushing the screen. A key, a click or a scripted answer ends in
 * closeWith, which stores the result and pops the screen; beginClose then delivers that result.
 * Delivery clears the routing, so a question is not answered twice.
 */
#include "ui/dialog_screen.h"

#include <cstdio>

#include "platform/system/environment_hooks.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/picture_control.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

// The rectangles are placeholders: the screen places its controls itself.
const LayoutRecord kDialogLayout[] = {
    {kDialogPanel, 6, 5, 0, 0, 320, 240, nullptr, nullptr},
    {kDialogEdit, 3, 1, 0, 0, 40, 40, nullptr, nullptr},
    {kDialogOk, 1, 3, 0, 0, 40, 40, u"Ok", nullptr},
    {kDialogCancel, 1, 3, 0, 0, 40, 40, u"Cancel", nullptr},
};

// A null control is skipped, so a findControl result can be passed in unchecked.
void place(Control* c, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (c) c->setRect(l, t, r, b);
}

void show(Control* c, bool on) {
  // Hiding also disables, because clickTest looks only at the disabled flag: a button that was
  // merely hidden could still be clicked.
  if (c) c->setHiddenDisabled(!on, !on);
}

const char* answerWord(int32_t answer) { return answer == kDialogAnswerOk ? "ok" : "cancel"; }

}  // namespace

DialogScreen::DialogScreen() {
  modal = 1;
  wantsCursor = 1;
  mouseLookPassThrough = 0;
  noFade = 1;
  fadeOutOnClose = 0;
}

uint32_t DialogScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kDialogScreen;
  if (outTable) *outTable = kDialogLayout;
  return static_cast<uint32_t>(std::size(kDialogLayout));
}

void DialogScreen::layout() {
  if (!created) return;
  const ControlPoint c = screenCentre();
  // With the centre at (400, 300) the panel spans 150 to 650 across and 200 to 480 down.
  place(findControl(kDialogPanel), c.x - 250, c.y - 100, c.x + 250, c.y + 180);
  place(findControl(kDialogOk), c.x - 225, c.y + 100, c.x - 25, c.y + 150);
  place(findControl(kDialogCancel), c.x + 25, c.y + 100, c.x + 225, c.y + 150);
}

void DialogScreen::setDialogButtons(bool okOnly) {
  // Every layout starts from the state without an edit box, so nothing of an earlier text-input
  // dialog remains.
  textInput = 0;
  const ControlPoint c = screenCentre();
  Control* ok = findControl(kDialogOk);
  Control* cancel = findControl(kDialogCancel);
  show(findControl(kDialogEdit), false);
  show(ok, true);
  if (okOnly) {
    show(cancel, false);
    // A lone Ok button sits in the middle, 200 wide and 70 high; beside Cancel it is 185 wide and
    // 50 high.
    place(ok, c.x - 100, c.y + 100, c.x + 100, c.y + 170);
  } else {
    show(cancel, true);
    place(ok, c.x - 210, c.y + 100, c.x - 25, c.y + 150);
    place(cancel, c.x + 25, c.y + 100, c.x + 210, c.y + 150);
  }
}

void DialogScreen::setTextInputLayout() {
  // This has to run first: it hides the edit box and clears textInput, which the lines below turn
  // back on.
  setDialogButtons(false);
  textInput = 1;
  const ControlPoint c = screenCentre();
  Control* edit = findControl(kDialogEdit);
  show(edit, true);
  place(edit, c.x - 100, c.y + 20, c.x + 100, c.y + 50);
}

void DialogScreen::open() {
  Screen::open();
  // Cancel stands until closeWith says otherwise, so a close that comes from elsewhere is
  // delivered as Cancel.
  result = kDialogAnswerCancel;
  if (PictureControl* panel = asPicture(findControl(kDialogPanel))) {
    panel->pictureOnlyWithoutText = 0;
    panel->setTexture(u"message.tex");
    panel->textInset = 20;
    panel->font = 2;
  }
  if (EditBox* edit = asEditBox(findControl(kDialogEdit))) {
    edit->maskInput = 1;
    edit->maxLength = kDialogInputLimit;
    // The field is emptied on opening and not in closeWith or deliver, so the target can read
    // dialogText while it handles the answer.
    edit->clearText();
  }
}

void DialogScreen::present(const char16_t* text, DialogButtons buttons, Screen* target, platform::WindowHandle window,
                           uint32_t value) {
  // A report raised while the dialog is being built or opened (a texture it
  // misses) waits until this one is shown, then replaces it like any later one.
  if (presenting_) {
    // There is one slot, and a later request overwrites an earlier one. The text is copied because
    // the caller's buffer may be formatted again before this request is shown.
    pending_ = Request{text ? text : u"", buttons, target, window, value};
    return;
  }
  presenting_ = true;
  presentNow(text, buttons, target, window, value);
  // Bounded: a report that raises a report each time it shows ends here.
  for (int round = 0; pending_ && round < 8; ++round) {
    // The request is moved out and the slot emptied first, so that a report raised during this
    // round finds the slot free.
    const Request next = std::move(*pending_);
    pending_.reset();
    presentNow(next.text.c_str(), next.buttons, next.target, next.window, next.value);
  }
  // Together with the first text, one call shows at most nine; a request still waiting after that
  // is dropped here.
  pending_.reset();
  presenting_ = false;
}

void DialogScreen::presentNow(const char16_t* text, DialogButtons buttons, Screen* target,
                              platform::WindowHandle window, uint32_t value) {
  // The controls must exist before the button layout below looks them up.
  if (!created) create();
  // A question still waiting is displaced: it hears Cancel rather than nothing.
  if (gScreenManager().isScreenOpen(id) && hasRouting()) deliver(kDialogAnswerCancel);
  // The routing is replaced only after the displaced question got its Cancel; set earlier, that
  // Cancel would go to the new target.
  dialogTarget = target;
  dialogWindow = window;
  // The value is kept only when there is a receiver to hand it to.
  dialogValue = (target || window) ? value : 0;
  shownText_ = text ? text : u"";
  setText(shownText_.c_str());
  buttons_ = buttons;
  switch (buttons) {
    case DialogButtons::OkCancel: setDialogButtons(false); break;
    case DialogButtons::OkOnly: setDialogButtons(true); break;
    case DialogButtons::TextInput: setTextInputLayout(); break;
  }
  framesShown_ = 0;
  // Only a question with routing gets a scripted answer; a report without it is just written to
  // stderr.
  answerFromScript = platform::nonInteractiveRun() && hasRouting();
  if (platform::nonInteractiveRun()) {
    std::fprintf(stderr, "dialog: %s\n", platform::utf16ToUtf8(shownText_.c_str()).c_str());
    std::fflush(stderr);
  }
  gScreenManager().pushScreen(id);
}

const std::u16string& DialogScreen::dialogText() const {
  // The function returns a reference, so the empty fallback has to outlive the call.
  static const std::u16string kNone;
  const Control* edit = findControl(kDialogEdit);
  return edit ? edit->text : kNone;
}

void DialogScreen::update() {
  Screen::update();
  if (!answerFromScript || state != kScreenOpen) return;
  // Drawn once, then answered: a captured frame shows the question.
  if (++framesShown_ < 2) return;
  // Cleared before closing, so a further update cannot take a second answer from the script.
  answerFromScript = false;
  const int answer =
      platform::sys().nextScriptedAnswer(buttons_ == DialogButtons::OkOnly ? platform::MB_OK : platform::MB_OKCANCEL);
  // Yes counts as Ok, and whatever is neither of the two counts as Cancel.
  const int32_t r = (answer == platform::IDOK || answer == platform::IDYES) ? kDialogAnswerOk : kDialogAnswerCancel;
  std::fprintf(stderr, "dialog answered: %s [%s]\n", platform::utf16ToUtf8(shownText_.c_str()).c_str(), answerWord(r));
  std::fflush(stderr);
  // Pressed as a user's click would press it, click sound and all.
  if (Button* b = asButton(findControl(r == kDialogAnswerOk ? kDialogOk : kDialogCancel))) pressButton(b);
  closeWith(r);
}

void DialogScreen::closeWith(int32_t answer) {
  // Stored before the pop, because beginClose delivers what it finds in result.
  result = answer;
  gScreenManager().popScreen(id, false);
}

void DialogScreen::deliver(int32_t answer) {
  const uint32_t value = dialogValue;
  Screen* target = dialogTarget;
  platform::WindowHandle window = dialogWindow;
  // Forgotten first: the answer may open the next dialog.
  dialogTarget = nullptr;
  dialogWindow = nullptr;
  dialogValue = 0;
  if (target) target->dialogResult(1, value, answer);
  if (window) platform::win().sendMessage(window, kMsgQuestionAnswer, value, answer);
}

void DialogScreen::beginClose() {
  Screen::beginClose();
  // A dialog closed before its scripted answer came must not be answered by a later update.
  answerFromScript = false;
  if (hasRouting()) deliver(result);
}

bool DialogScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  // Once the fade-out has begun keys are refused, so a second Enter cannot answer again.
  if (fadeMode == kFadingOut) return false;
  if (message == platform::WM_CHAR && textInput) {
    if (EditBox* edit = asEditBox(findControl(kDialogEdit))) {
      if (wParam == 8) edit->backspace();
      else if (wParam != 9) edit->typeChar(static_cast<char16_t>(wParam));
    }
  } else if (message == platform::WM_KEYDOWN) {
    if (wParam == platform::VK_RETURN) closeWith(kDialogAnswerOk);
    else if (wParam == platform::VK_ESCAPE) closeWith(kDialogAnswerCancel);
  }
  // Keys without a use here are reported as handled too.
  return true;
}

bool DialogScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  hoverTime = 0.0f;
  // Only event 0 tests the buttons; other events are taken and ignored.
  if (event != 0) return true;
  if (Button* ok = asButton(findControl(kDialogOk)); ok && ok->clickTest(p, false)) {
    pressButton(ok);
    closeWith(kDialogAnswerOk);
  } else if (Button* cancel = asButton(findControl(kDialogCancel)); cancel && cancel->clickTest(p, false)) {
    pressButton(cancel);
    closeWith(kDialogAnswerCancel);
  }
  return true;
}

}  // namespace ui

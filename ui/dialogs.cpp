/*
 * Formats questions and reports and puts them to the user. The formatted calls write into one
 * shared buffer, and ask then picks the way: the dialog screen if it can be found, else a system
 * message box. Both ways end at the same receivers with the same answer values, so a caller need
 * not know which one was used, only that the answer may arrive before its call returns.
 */
#include "ui/dialogs.h"

#include <cstdarg>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "core/process_globals.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "ui/dialog_screen.h"
#include "ui/private_messages.h"
#include "ui/screen.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

// Each formatted call overwrites this buffer, so a text that must last longer has to be copied, as
// DialogScreen does. No lock guards it: calls must not overlap between threads.
char16_t dialogBuffer[kDialogTextUnits];

DialogScreen* dialogScreen() {
  auto& screens = gScreenManager();
  if (!screens.interfaceExists()) return nullptr;
  // The cast also gives null when the screen is absent or of another type, and the callers then
  // fall back to the box.
  return dynamic_cast<DialogScreen*>(screens.screenById(kDialogScreen));
}

// Without the interface a system box asks; its answer is delivered at once.
void askWithBox(const char16_t* text, DialogButtons buttons, Screen* target, platform::WindowHandle window,
                uint32_t value) {
  // OkCancel and TextInput both become a Yes/No box, which is why Yes has to count as Ok below.
  const uint32_t type = buttons == DialogButtons::OkOnly ? (platform::MB_OK | platform::MB_ICONINFORMATION)
                                                         : (platform::MB_YESNO | platform::MB_ICONQUESTION);
  const int answer = platform::sys().messageBox(window ? window : core::gMainWindow, text, core::kProductName, type);
  const int32_t result =
      (answer == platform::IDOK || answer == platform::IDYES) ? kDialogAnswerOk : kDialogAnswerCancel;
  if (target) target->dialogResult(1, value, result);
  if (window) platform::win().sendMessage(window, kMsgQuestionAnswer, value, result);
}

void ask(DialogButtons buttons, Screen* target, platform::WindowHandle window, uint32_t value) {
  if (DialogScreen* dialog = dialogScreen()) {
    dialog->present(dialogBuffer, buttons, target, window, value);
  } else {
    askWithBox(dialogBuffer, buttons, target, window, value);
  }
}

void formatInto(const char16_t* format, va_list args) {
  // Emptied first, so a null format shows an empty text and not the previous one.
  dialogBuffer[0] = 0;
  if (format) core::formatStringV(dialogBuffer, kDialogTextUnits, format, args);
}

}  // namespace

void showQuestionDialog(Screen* target, uint32_t value, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  // The arguments are used up here, before ask runs, so the list can be ended before an answer
  // sets off further calls.
  formatInto(format, args);
  va_end(args);
  ask(DialogButtons::OkCancel, target, nullptr, value);
}

void showMessageDialog(Screen* target, uint32_t value, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatInto(format, args);
  va_end(args);
  ask(DialogButtons::OkOnly, target, nullptr, value);
}

void showTextInputDialog(Screen* target, uint32_t value, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatInto(format, args);
  va_end(args);
  ask(DialogButtons::TextInput, target, nullptr, value);
}

void showWindowQuestionDialog(platform::WindowHandle window, uintptr_t value, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  formatInto(format, args);
  va_end(args);
  core::recordCall("showWindowQuestionDialog " + platform::utf16ToUtf8(dialogBuffer));
  // The value is cut to 32 bits: 0x100000005 would come back to the window as 5.
  ask(DialogButtons::OkCancel, nullptr, window, static_cast<uint32_t>(value));
}

void showErrorDialog(const char16_t* text) {
  if (DialogScreen* dialog = dialogScreen()) {
    // The text is passed on unformatted, so a percent sign in it stays as it is. With neither
    // target nor window, closing delivers nothing.
    dialog->present(text, DialogButtons::OkCancel, nullptr, nullptr, 0);
  } else {
    platform::sys().messageBox(core::gMainWindow, text, core::kProductName,
                               platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
}

std::u16string dialogText() {
  const DialogScreen* dialog = dialogScreen();
  // The caller gets its own copy, which later typing does not change; without a dialog screen it
  // is empty.
  return dialog ? dialog->dialogText() : std::u16string();
}

}  // namespace ui

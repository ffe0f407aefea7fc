#pragma once
// The question, message and text-input dialogs. Once the interface exists
// each opens dialog screen 25 and returns at once; the answer arrives when
// the dialog closes, through the target's dialogResult (kind 1, the value,
// 1 for Ok or -1 for Cancel) or as the question-answer message to a window
// (wParam the value, lParam the answer). Before the interface exists a
// system box asks instead and answers before the call returns.
#include <cstdint>
#include <string>

#include "platform/system/win_types.h"

namespace ui {

class Screen;

// Texts are formatted into 2048 units: longer ones are cut at 2047.
constexpr size_t kDialogTextUnits = 2048;

void showQuestionDialog(Screen* target, uint32_t value, const char16_t* format, ...);
void showMessageDialog(Screen* target, uint32_t value, const char16_t* format, ...);
// A masked edit line of at most 16 characters; read it with dialogText.
void showTextInputDialog(Screen* target, uint32_t value, const char16_t* format, ...);
void showWindowQuestionDialog(platform::WindowHandle window, uintptr_t value, const char16_t* format, ...);
// An error report: Ok and Cancel, an answer that goes nowhere.
void showErrorDialog(const char16_t* text);
// What was typed into the text-input dialog.
std::u16string dialogText();

}  // namespace ui

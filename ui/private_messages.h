#pragma once
// The main window's private messages, sent by the interface.
#include <cstdint>

namespace ui {

// The answer of a question dialog: wParam the caller's value, lParam 1 yes, -1 no.
constexpr uint32_t kMsgQuestionAnswer = 1155;
// Ends the program (posted by the exit screen).
constexpr uint32_t kMsgEndProgram = 1225;

}  // namespace ui

#pragma once
// The program-wide error report: debugger output, log, and a box the user sees.

namespace ui {

void showErrorBox(const char16_t* format, ...);

}  // namespace ui

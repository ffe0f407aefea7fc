#pragma once
// The program-wide error report: debugger output, log, and a box the user sees.
#include <cstdint>

namespace ui {

void showErrorBox(const char16_t* format, ...);
// The same report with the DirectX result code's name and value appended,
// and without the copy on the debugger output.
void showDxErrorBox(int32_t result, const char16_t* format, ...);

}  // namespace ui

#pragma once
// Screen 5: the in-game console. The upper half lists every line typed and
// every answer, newest lowest; the edit line below runs a command on Enter.
#include "ui/screen.h"

namespace ui {

constexpr int32_t kConsoleScreenId = 5;

class ConsoleScreen : public Screen {
 public:
  ConsoleScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void layout() override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  // The list item's text; null outside 0..count - 1.
  const char16_t* consoleItemText(int32_t index) const;

  // The back-quote that opened the console arrives next: it is not typed.
  uint8_t swallowBackQuote = 1;
  int32_t recallIndex = -1;

 private:
  void showItem(int32_t index);
  void runLine();
};

}  // namespace ui

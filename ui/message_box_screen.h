#pragma once
// Screen 27: a panel with its text and an Ok button. It fades in and out and
// answers nothing.
#include "ui/screen.h"

namespace ui {

class MessageBoxScreen : public Screen {
 public:
  MessageBoxScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void layout() override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
};

}  // namespace ui

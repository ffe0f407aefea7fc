#pragma once
// Screen 28: a panel, the whole seconds since it opened, and Cancel. A
// cancel is reported with the value 6 and the result 0.
#include "ui/screen.h"

namespace ui {

constexpr uint32_t kProgressCancelValue = 6;

class ProgressScreen : public Screen {
 public:
  ProgressScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void layout() override;
  void open() override;
  void update() override;
  void beginClose() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  uint8_t cancelled = 0;
  float elapsed = 0.0f;
};

}  // namespace ui

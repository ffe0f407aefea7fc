#pragma once
// Screen 31: the last screen before the program ends. Over a black veil it
// shows the exit picture with click areas for the web page and the feedback
// e-mail; it ends the program on a key, a click or after 20 s.
#include "ui/screen.h"

namespace ui {

constexpr float kExitCountdownSeconds = 20.0f;

class ExitScreen : public Screen {
 public:
  ExitScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  void update() override;
  bool draw() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;

  float exitCountdown = 0.0f;
  // The end of the program is asked for once an opening; the window closes on the first.
  uint8_t endRequested = 0;

 private:
  void requestEnd();
};

}  // namespace ui

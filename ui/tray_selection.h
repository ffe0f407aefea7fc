#pragma once
// The quick-item tray's selection and timing: which of the shown items is
// selected, when the choice is to be sent, and when the tray closes itself
// (10 s without a wheel turn, on the real-time delta so it closes while
// paused too).
#include <cstdint>

namespace ui {

constexpr float kTrayCloseSeconds = 10.0f;
constexpr int32_t kTraySquare = 48;

struct TraySelection {
  uint8_t sendSelection = 0;
  int32_t scrollStep = 0;
  int32_t selection = 0;
  int32_t shownCount = 0;
  int32_t selectedContainer = 0;
  float closeTimer = 0.0f;

  void open();
  // A wheel turn while open: > 0 moves up one, < 0 down one.
  void scroll(int32_t step);
  // One frame; true when the tray is to close.
  bool update(float frameSeconds);
  // Keeps the selection among `count` shown items, wrapping at both ends.
  void wrap(int32_t count);
};

// The top of the column of `count` squares, centred on the screen's height.
int32_t trayColumnTop(int32_t screenHeight, int32_t count);

}  // namespace ui

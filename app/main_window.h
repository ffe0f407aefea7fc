#pragma once
// The program's one top-level window and its window procedure.
#include <cstdint>
#include <string>

#include "platform/window/window_types.h"

namespace app {

// The text shown while the game starts, before any frame is drawn.
inline constexpr char16_t kStartupText[] = u"Velmorrow is starting ...";

// Registers the window class, creates the window (hidden pop-up, 100 x 100
// at 0, 0; the renderer places it later) and keeps its handle in the main
// window handle. False when no window resulted.
bool createMainWindow();

intptr_t mainWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// How many times WM_PAINT drew the start-up text into the client area.
struct MainWindowRecord {
  uint32_t paintMessages = 0;
};
MainWindowRecord& mainWindowRecord();

// The HID class of the joystick arrival notices (parsed at start-up).
extern platform::Uuid gHidClassGuid;

}  // namespace app

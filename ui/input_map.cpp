#include "ui/input_map.h"

#include "core/call_trace.h"
#include "platform/window/window_types.h"
#include "render/renderer_base.h"
#include "ui/screen_manager.h"

namespace ui {

bool initInput() { return true; }
void clearInputBindings() {}  // no bindings until the input map lands

InputMap& gInputMap() {
  static InputMap map;
  return map;
}

void InputMap::setInputFocus(bool focus) {
  focus_ = focus;
  core::recordCallf("setInputFocus %d", focus ? 1 : 0);
  // The open screens start counting hover time again.
  gScreenManager().broadcastInputFocus(focus);
}

int32_t mouseEventOfMessage(uint32_t message, uintptr_t wParam) {
  using namespace platform;
  if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) return static_cast<int32_t>(message - WM_LBUTTONDOWN);
  if (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK) {
    const uint32_t button = static_cast<uint32_t>(wParam >> 16) & 0xFFFFu;
    const int32_t step = static_cast<int32_t>(message - WM_XBUTTONDOWN);
    if (button == XBUTTON1) return 9 + step;
    if (button == XBUTTON2) return 12 + step;
  }
  return -1;
}

uint32_t packScreenPosition(intptr_t lParam) {
  const auto l = static_cast<uint32_t>(lParam);
  int32_t rect[4] = {static_cast<int16_t>(l & 0xFFFFu), static_cast<int16_t>(l >> 16), 0, 0};
  rect[2] = rect[0];
  rect[3] = rect[1];
  if (render::gRenderer) render::gRenderer->offsetRectForScreenHeight(rect);
  return (static_cast<uint32_t>(rect[0]) & 0xFFFFu) | (static_cast<uint32_t>(rect[1]) << 16);
}

// Until the bindings land the screens are the only takers: key-down,
// character and button messages are offered to them first.
bool InputMap::handleInputMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                  int32_t) {
  core::recordCallf("handleInputMessage 0x%X %lu", message, static_cast<unsigned long>(wParam));
  auto& screens = gScreenManager();
  if (message == platform::WM_KEYDOWN) {
    if (screens.dispatchKeyToScreens(window, message, wParam, lParam)) return true;
  } else if (message == platform::WM_CHAR) {
    return screens.dispatchKeyToScreens(window, message, wParam, lParam) || standInHandles;
  } else if (const int32_t event = mouseEventOfMessage(message, wParam); event >= 0) {
    if (screens.dispatchMouseToScreens(static_cast<uint32_t>(event), packScreenPosition(lParam))) return true;
  }
  return standInHandles;
}

void InputMap::centreCursor() { core::recordCall("centreCursor"); }
void InputMap::updateCursorCentre() { core::recordCall("updateCursorCentre"); }
void InputMap::pollHeldKeys() { core::recordCall("pollHeldKeys"); }

}  // namespace ui

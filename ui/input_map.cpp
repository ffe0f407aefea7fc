#include "ui/input_map.h"

#include "core/call_trace.h"

namespace ui {

bool initInput() { return true; }
void clearInputBindings() {}  // no bindings until the input map lands
void clearCommandHistory() { core::recordCall("clearCommandHistory"); }

InputMap& gInputMap() {
  static InputMap map;
  return map;
}

void InputMap::setInputFocus(bool focus) {
  focus_ = focus;
  core::recordCallf("setInputFocus %d", focus ? 1 : 0);
}

bool InputMap::handleInputMessage(platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t, int32_t) {
  core::recordCallf("handleInputMessage 0x%X %lu", message, static_cast<unsigned long>(wParam));
  return standInHandles;
}

void InputMap::centreCursor() { core::recordCall("centreCursor"); }
void InputMap::updateCursorCentre() { core::recordCall("updateCursorCentre"); }
void InputMap::pollHeldKeys() { core::recordCall("pollHeldKeys"); }

}  // namespace ui

#pragma once
// The input map: key bindings of the three input contexts and the window
// messages of the keyboard and the mouse. The bindings land with the
// interface; until then no message is handled.
#include <cstdint>

#include "platform/system/win_types.h"

namespace ui {

bool initInput();
void clearInputBindings();
// Game start: zeroes the movement-command history.
void clearCommandHistory();

class InputMap {
 public:
  void setInputFocus(bool focus);
  // Whether the message was handled.
  bool handleInputMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                          int32_t context);
  void centreCursor();
  void updateCursorCentre();
  // Runs the bindings of held keys, once per frame.
  void pollHeldKeys();

  bool hasFocus() const { return focus_; }
  bool mouseLook = false;
  // Until the bindings land: whether every input message counts as handled.
  bool standInHandles = false;

 private:
  bool focus_ = false;
};

InputMap& gInputMap();

}  // namespace ui

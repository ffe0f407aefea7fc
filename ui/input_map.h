#pragma once
// The input map: key bindings of the three input contexts and the window
// messages of the keyboard and the mouse. The bindings land later; until
// then the screens are offered keys, characters and clicks, and nothing else
// is handled.
#include <cstdint>

#include "platform/system/win_types.h"

namespace ui {

bool initInput();
void clearInputBindings();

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

// The screens' mouse event code of a button message, -1 for none; the
// position of a message's lParam, corrected for the screen height and packed
// x low, y high.
int32_t mouseEventOfMessage(uint32_t message, uintptr_t wParam);
uint32_t packScreenPosition(intptr_t lParam);

}  // namespace ui

#pragma once
// The input map: the window's keyboard and mouse messages, offered to the
// open screens first, then turned into console-command calls by the key
// bindings of three input contexts (root always; game or editor, whichever
// is current).
#include <cstdint>
#include <vector>

#include "core/console.h"
#include "platform/system/win_types.h"

namespace ui {

bool initInput();
void clearInputBindings();

enum InputContext : uint32_t { kRootContext = 0, kGameContext = 1, kEditorContext = 2 };
constexpr uint32_t kInputContextCount = 3;
// Key codes 2 vk (press) and 2 vk + 1 (release), then the 18 mouse events.
constexpr uint32_t kMouseEventBase = 512;
constexpr uint32_t kMouseMoveEvent = 17;
constexpr uint32_t kBindingCount = 530;

struct BindingSlot {
  uint8_t count = 0;
  core::ConsoleHandler handler = nullptr;  // null: unbound
  std::vector<core::ConsoleParam> params;
};

struct InputBinding {
  uint8_t held = 0;  // runs every frame while the key is down, not on messages
  BindingSlot plain, shift, ctrl, alt;
};

class InputMap {
 public:
  // Discards the pressed-since-last-query bits a key carries from before.
  InputMap();

  bool bindKey(const char16_t* contextName, const char16_t* keySpec, const char16_t* commandText, int32_t held);
  // Whether the message was handled.
  bool handleInputMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                          int32_t extra);
  bool runKeyBinding(uint32_t virtualKey, uint32_t release);
  // The position packs x low and y high; the modifiers are MK_ bits.
  bool handleMouseEvent(uint32_t event, uintptr_t modifierBits, uint32_t position, int32_t extra);
  bool handleMouseWheel(int32_t delta, intptr_t position);
  // Runs the bindings of held keys, once per frame.
  void pollHeldKeys();
  void setInputFocus(bool focus);
  void centreCursor();
  void updateCursorCentre();
  void cursorAtScreenEdge(bool* left, bool* right) const;
  void clearBindings();

  bool hasFocus() const { return focus_ != 0; }
  const InputBinding& binding(uint32_t context, uint32_t code) const { return contexts_[context][code]; }

  bool mouseLookAllowed = true;
  bool mouseLook = true;
  uint32_t currentContext = 0;  // 0 game, 1 editor
  bool shiftDown = false;
  bool ctrlDown = false;
  int32_t lastMouse[2] = {0, 0};
  int32_t mouseDelta[2] = {0, 0};
  int32_t screenCentre[2] = {0, 0};

 private:
  // The current context's records, null when the context number is unknown.
  std::vector<InputBinding>* currentBindings();

  std::vector<InputBinding> contexts_[kInputContextCount];
  uint8_t focus_ = 0;
};

InputMap& gInputMap();

// The screens' mouse event code of a button message, -1 for none; the
// position of a message's lParam, corrected for the screen height and packed
// x low, y high.
int32_t mouseEventOfMessage(uint32_t message, uintptr_t wParam);
uint32_t packScreenPosition(intptr_t lParam);

// Runs a command of the console table by name with the given parameters;
// false when the table has no such command.
bool runConsoleCommand(const char16_t* name, core::ConsoleParam* params, uint32_t count);

}  // namespace ui

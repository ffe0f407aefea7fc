/*
 * Offers window messages to the open screens and, where none takes them, runs the console-command
 * handler bound to the key or mouse button. bindKey parses a context, a key and a command line
 * once and files the handler with its parameters under a numeric code. Messages and the per-frame
 * pollHeldKeys look that code up again, first in the current context and then in root, and a
 * record's held flag decides which of the two may run it. Key bindings and the wheel share
 * shiftDown and ctrlDown, which follow key messages. Until setInputFocus(true), mouse moves,
 * polling and edge checks do nothing.
 */
#include "ui/input_map.h"

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/window/key_scan.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "render/renderer_base.h"
#include "ui/input_seams.h"
#include "ui/notice_record.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

InputSeams gDefaultSeams;
InputSeams* gSeams = &gDefaultSeams;

// The code is a virtual key in the keyboard table and a mouse event number in the mouse table.
struct KeyName {
  const char16_t* name;
  uint32_t code;
};

// Names may share a code: enter and numeric-enter are both 13, lshift and rshift both 16, so
// binding one of a pair overwrites the other. The numeric names use the codes sent with Num Lock
// on, such as 103 (numpad 7) for numeric-home.
constexpr KeyName kKeyboardNames[] = {
    {u"numeric-add", 107},
    {u"numeric-sub", 109},
    {u"tab", 9},
    {u"home", 36},
    {u"numeric-home", 103},
    {u"insert", 45},
    {u"numeric-insert", 96},
    {u"backspace", 8},
    {u"pageup", 33},
    {u"numeric-pageup", 105},
    {u"pagedown", 34},
    {u"numeric-pagedown", 99},
    {u"end", 35},
    {u"numeric-end", 97},
    {u"delete", 46},
    {u"numeric-delete", 110},
    {u"enter", 13},
    {u"numeric-enter", 13},
    {u"arrowup", 38},
    {u"numeric-arrowup", 104},
    {u"arrowdown", 40},
    {u"numeric-arrowdown", 98},
    {u"arrowleft", 37},
    {u"numeric-arrowleft", 100},
    {u"arrowright", 39},
    {u"numeric-arrowright", 102},
    {u"lshift", 16},
    {u"rshift", 16},
    {u"lcontrol", 17},
    {u"rcontrol", 17},
    {u"lwindows", 91},
    {u"rwindows", 92},
    {u"contextmenu", 93},
    {u"escape", 27},
    {u"F1", 112},
    {u"F2", 113},
    {u"F3", 114},
    {u"F4", 115},
    {u"F5", 116},
    {u"F6", 117},
    {u"F7", 118},
    {u"F8", 119},
    {u"F9", 120},
    {u"F10", 121},
    {u"F11", 122},
    {u"F12", 123},
};
static_assert(std::size(kKeyboardNames) == 46);

// Numbers count from kMouseEventBase. Events 4, 7, 10 and 13, the releases of the other buttons,
// and the move event 17 have no name here, so bindKey cannot reach them.
constexpr KeyName kMouseNames[] = {
    {u"mouseLButtonDown", 0},  {u"mouseLButtonUp", 1}, {u"mouseLButtonDbl", 2},   {u"mouseRButton", 3},
    {u"mouseRButtonDbl", 5},   {u"mouseMButton", 6},   {u"mouseMButtonDbl", 8},   {u"mouseXButton1", 9},
    {u"mouseXButton1Dbl", 11}, {u"mouseXButton2", 12}, {u"mouseXButton2Dbl", 14}, {u"mouseWheelFwd", 15},
    {u"mouseWheelBack", 16},
};
static_assert(std::size(kMouseNames) == 13);

constexpr size_t kMaxKeyName = 127;
constexpr int32_t kWheelStep = 120;
// The range pollHeldKeys scans, both ends included. Tab (9) and enter (13) lie below it and are
// reached by messages only.
constexpr uint32_t kFirstHeldKey = 16, kLastHeldKey = 135;

// The slot's parameters are copied first: a bound command may rebind its own key.
bool callSlot(const BindingSlot& slot) {
  // False tells the caller that nothing ran, so it can go on to the root context.
  if (!slot.handler) return false;
  std::vector<core::ConsoleParam> params = slot.params;
  slot.handler(params.empty() ? nullptr : params.data(), slot.count);
  return true;
}

// Shift wins over ctrl when both are down. A modifier without a binding of its own falls back to
// the plain slot, so a key bound plainly still works while shift is held.
bool trySlots(const InputBinding& record, bool shift, bool ctrl) {
  if (shift && record.shift.handler) return callSlot(record.shift);
  if (ctrl && record.ctrl.handler) return callSlot(record.ctrl);
  return callSlot(record.plain);
}

// Folds ASCII letters only. A text shorter than the word fails at its terminator, so nothing past
// the end is read.
bool startsWithNoCase(const char16_t* text, const char16_t* word) {
  for (; *word; ++text, ++word) {
    char16_t a = *text, b = *word;
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

// The sign matters: on a monitor left of the primary one x can be negative, and 0xFFFB must become
// -5, not 65531.
int32_t lowWordSigned(uint32_t value) { return static_cast<int16_t>(value & 0xFFFFu); }
int32_t highWordSigned(uint32_t value) { return static_cast<int16_t>(value >> 16); }

}  // namespace

// The object is not owned and must outlive its use here. Mapping null to the default keeps gSeams
// non-null, which the unchecked calls rely on.
void setInputSeams(InputSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }
InputSeams& inputSeams() { return *gSeams; }

bool initInput() { return true; }
void clearInputBindings() { gInputMap().clearBindings(); }

InputMap& gInputMap() {
  static InputMap map;
  return map;
}

InputMap::InputMap() {
  for (auto& context : contexts_) context.resize(kBindingCount);
  auto& windows = platform::win();
  // Reading a key clears its low bit. Without this sweep pollHeldKeys, which also tests that bit,
  // would run a held binding for a key tapped earlier.
  for (int vk = 0; vk < 256; ++vk) windows.getAsyncKeyState(vk);
}

void InputMap::clearBindings() {
  for (auto& context : contexts_) {
    // resize alone would keep the old records; clearing first gives fresh ones. The size must
    // return to kBindingCount because lookups index without a bounds check.
    context.clear();
    context.resize(kBindingCount);
  }
}

// currentContext is numbered differently from InputContext: 0 selects index 1 (game) and 1 selects
// index 2 (editor). With null, only root bindings run.
std::vector<InputBinding>* InputMap::currentBindings() {
  if (currentContext == 0) return &contexts_[kGameContext];
  if (currentContext == 1) return &contexts_[kEditorContext];
  return nullptr;
}

// Checks context, key and command in that order and writes the record only when all three are
// good, so a failed call shows an error box and leaves the earlier binding in place.
bool InputMap::bindKey(const char16_t* contextName, const char16_t* keySpec, const char16_t* commandText,
                       int32_t held) {
  if (!commandText) commandText = u"";
  if (!contextName || !*contextName) {
    core::showErrorBox(u"NULL input context");
    return false;
  }
  // The order must match InputContext, since the index found becomes the context number.
  // kInputContextCount stands for "not found".
  static constexpr const char16_t* kContextNames[] = {u"root", u"game", u"editor"};
  uint32_t context = kInputContextCount;
  for (uint32_t i = 0; i < kInputContextCount; ++i) {
    if (core::equalNoCase(contextName, kContextNames[i])) context = i;
  }
  if (context == kInputContextCount) {
    core::showErrorBox(u"Unknown input context <%s>", contextName);
    return false;
  }
  if (!keySpec || !*keySpec) {
    core::showErrorBox(u"Cannot map NULL key to <%s>", commandText);
    return false;
  }

  // The key name runs to the first "+"; a leading "+" is the plus key itself.
  const char16_t* cursor = keySpec;
  std::u16string name;
  bool shift = false, ctrl = false, alt = false, up = false;
  if (*cursor == u'+') {
    name = u"+";
    // Emptying the cursor ends the parse, so whatever follows a leading plus is ignored.
    cursor = u"";
  } else {
    while (*cursor && *cursor != u'+') name.push_back(*cursor++);
    while (*cursor == u'+') {
      ++cursor;
      static constexpr const char16_t* kModifiers[] = {u"shift", u"ctrl", u"alt", u"up", u"down"};
      int which = -1;
      for (int m = 0; m < 5 && which < 0; ++m) {
        if (startsWithNoCase(cursor, kModifiers[m])) which = m;
      }
      if (which < 0) {
        core::showErrorBox(u"Unknown modifier key in <%s>", keySpec);
        return false;
      }
      cursor += core::textLength(kModifiers[which]);
      shift = shift || which == 0;
      ctrl = ctrl || which == 1;
      alt = alt || which == 2;
      // A binding is for the press unless "up" is given; of several "up" and "down" words the last
      // one wins.
      if (which == 3) up = true;
      if (which == 4) up = false;
    }
  }

  int32_t keyCode = -1, mouseEvent = -1;
  if (name.size() == 1) {
    // The low byte is the virtual key and the high byte the shift state, which is dropped: "a" and
    // "A" both bind key 65. The result depends on the keyboard layout, and -1 means the layout has
    // no key for the character.
    const int16_t scan = platform::vkKeyScan(name[0]);
    if (scan != -1) keyCode = scan & 0xFF;
  } else if (name.size() <= kMaxKeyName) {
    for (const KeyName& k : kKeyboardNames) {
      if (core::equalNoCase(name.c_str(), k.name)) {
        keyCode = static_cast<int32_t>(k.code);
        break;
      }
    }
    if (keyCode < 0) {
      for (const KeyName& k : kMouseNames) {
        if (core::equalNoCase(name.c_str(), k.name)) {
          mouseEvent = static_cast<int32_t>(k.code);
          break;
        }
      }
    }
  }
  if (keyCode < 0 && mouseEvent < 0) {
    core::showErrorBox(u"Cannot map unknown key <%s>", keySpec);
    return false;
  }

  const core::ConsoleCommand* command = nullptr;
  uint32_t count = 0;
  core::ConsoleParam parsed[core::kConsoleMaxParams];
  char16_t parseErrors[256] = {};
  // The text is resolved to a handler and parameters once, here; later key presses call the stored
  // handler without parsing again.
  if (!core::executeConsoleLine(commandText, parseErrors, std::size(parseErrors), &command, true, &count, parsed) ||
      !command) {
    core::showErrorBox(u"Cannot map unknown function <%s>", commandText);
    return false;
  }

  // F1 with "+up" gives 2 * 112 + 1 = 225, and mouseRButton gives 512 + 3 = 515. Key 255 ends at
  // 511, so keys and mouse events cannot collide. "up" has no effect on a mouse name.
  const uint32_t code = mouseEvent >= 0 ? kMouseEventBase + static_cast<uint32_t>(mouseEvent)
                                        : 2u * static_cast<uint32_t>(keyCode) + (up ? 1u : 0u);
  InputBinding& record = contexts_[context][code];
  // One call fills one slot: with both shift and ctrl in the spec, the shift slot gets the
  // command.
  BindingSlot& slot = shift ? record.shift : ctrl ? record.ctrl : alt ? record.alt : record.plain;
  slot.handler = command->handler;
  slot.count = static_cast<uint8_t>(count);
  slot.params.assign(std::make_move_iterator(parsed), std::make_move_iterator(parsed + count));
  // The flag belongs to the whole record, so it covers all its slots. Binding again with held 0
  // does not clear it; clearBindings does.
  if (held != 0) record.held = 1;
  return true;
}

// Held records are passed over because pollHeldKeys runs them; running them here too would fire
// the command twice. Root is tried when the current context ran nothing.
bool InputMap::runKeyBinding(uint32_t virtualKey, uint32_t release) {
  // The code indexes the records unchecked, so larger keys must stop here.
  if (virtualKey > 255) return false;
  const uint32_t code = 2 * virtualKey + (release ? 1 : 0);
  if (auto* current = currentBindings()) {
    const InputBinding& record = (*current)[code];
    if (!record.held && trySlots(record, shiftDown, ctrlDown)) return true;
  }
  const InputBinding& root = contexts_[kRootContext][code];
  return !root.held && trySlots(root, shiftDown, ctrlDown);
}

bool InputMap::handleMouseEvent(uint32_t event, uintptr_t modifierBits, uint32_t position, int32_t) {
  if (gScreenManager().dispatchMouseToScreens(event, position)) return true;
  // The largest code is 512 + 17 = 529, the last of the 530 records. Screens have already been
  // offered the event by now.
  if (event > kMouseMoveEvent) return false;
  const uint32_t code = kMouseEventBase + event;
  // Mouse messages carry their own modifier state, so shiftDown and ctrlDown are not consulted.
  const bool shift = (modifierBits & platform::MK_SHIFT) != 0, ctrl = (modifierBits & platform::MK_CONTROL) != 0;
  if (auto* current = currentBindings()) {
    const InputBinding& record = (*current)[code];
    if (!record.held && trySlots(record, shift, ctrl)) return true;
  }
  const InputBinding& root = contexts_[kRootContext][code];
  return !root.held && trySlots(root, shift, ctrl);
}

int32_t mouseEventOfMessage(uint32_t message, uintptr_t wParam) {
  using namespace platform;
  // The nine left, right and middle button messages are consecutive, so the difference is the
  // event: WM_RBUTTONDOWN gives 3.
  if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) return static_cast<int32_t>(message - WM_LBUTTONDOWN);
  if (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK) {
    // The X button's number is in the high word of wParam. Releasing XBUTTON2 gives 12 + 1 = 13.
    const uint32_t button = static_cast<uint32_t>(wParam >> 16) & 0xFFFFu;
    const int32_t step = static_cast<int32_t>(message - WM_XBUTTONDOWN);
    if (button == XBUTTON1) return 9 + step;
    if (button == XBUTTON2) return 12 + step;
  }
  return -1;
}

uint32_t packScreenPosition(intptr_t lParam) {
  const auto l = static_cast<uint32_t>(lParam);
  // The point travels as an empty rectangle because the renderer's correction takes one. Without a
  // renderer the position is packed uncorrected.
  int32_t rect[4] = {lowWordSigned(l), highWordSigned(l), 0, 0};
  rect[2] = rect[0];
  rect[3] = rect[1];
  if (render::gRenderer) render::gRenderer->offsetRectForScreenHeight(rect);
  return (static_cast<uint32_t>(rect[0]) & 0xFFFFu) | (static_cast<uint32_t>(rect[1]) << 16);
}

// The first entry with the name wins. True means the name was found, even if the entry has no
// handler to call.
bool runConsoleCommand(const char16_t* name, core::ConsoleParam* params, uint32_t count) {
  for (const core::ConsoleCommand& command : core::consoleCommandTable()) {
    if (!command.name || !core::equalNoCase(command.name, name)) continue;
    if (command.handler) command.handler(count ? params : nullptr, count);
    return true;
  }
  return false;
}

bool InputMap::handleInputMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                  int32_t) {
  using namespace platform;
  core::recordCallf("handleInputMessage 0x%X %lu", message, static_cast<unsigned long>(wParam));
  auto& screens = gScreenManager();
  // Moves are left out here; they nudge the camera below, once mouse look sees a real movement.
  if (message != WM_MOUSEMOVE) gSeams->nudgeCameraCloser();

  if ((message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) ||
      (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK)) {
    const int32_t event = mouseEventOfMessage(message, wParam);
    if (event < 0) return false;
    return handleMouseEvent(static_cast<uint32_t>(event), wParam, packScreenPosition(lParam), 0);
  }
  switch (message) {
    case WM_MOUSEWHEEL: return handleMouseWheel(highWordSigned(static_cast<uint32_t>(wParam)), lParam);
    case WM_MOUSEMOVE: {
      if (!focus_) return false;
      const uint32_t packed = packScreenPosition(lParam);
      const int32_t x = lowWordSigned(packed), y = highWordSigned(packed);
      // The last position advances even when a screen or binding takes the move. Otherwise mouse
      // look would jump afterwards: with x going from 400 to 500 over a screen and then to 503,
      // the next delta must be 3, not 103.
      if (handleMouseEvent(kMouseMoveEvent, wParam, packed, 0)) {
        lastMouse[0] = x;
        lastMouse[1] = y;
        return true;
      }
      if (mouseLookAllowed && mouseLook) {
        mouseDelta[0] = x - lastMouse[0];
        mouseDelta[1] = y - lastMouse[1];
        if (gSeams->playerUnitExists()) gSeams->recordMouseMove(mouseDelta[0], mouseDelta[1]);
        lastMouse[0] = x;
        lastMouse[1] = y;
        if (mouseDelta[0] != 0 || mouseDelta[1] != 0) gSeams->nudgeCameraCloser();
      }
      return false;
    }
    case WM_KEYDOWN:
      // Both keys are swallowed whether or not the pause command runs, so neither screens nor
      // bindings see them.
      if (wParam == VK_PAUSE || wParam == VK_SCROLL) {
        if (gSeams->gameClientExists() && !frontEndScreenOpen()) runConsoleCommand(u"pause", nullptr, 0);
        return true;
      }
      // Set before the dispatch, so that a binding run by this same message already sees the
      // modifier. The message then continues like any other key.
      if (wParam == VK_SHIFT) shiftDown = true;
      if (wParam == VK_CONTROL) ctrlDown = true;
      if (screens.dispatchKeyToScreens(window, message, wParam, lParam)) return true;
      return runKeyBinding(static_cast<uint32_t>(wParam), 0);
    // Releases go to the bindings without being offered to the screens. Shift and ctrl end here
    // after updating their state.
    case WM_KEYUP:
      if (wParam == VK_SHIFT) {
        shiftDown = false;
        return true;
      }
      if (wParam == VK_CONTROL) {
        ctrlDown = false;
        return true;
      }
      // Windows reports Print Screen only by its release. The flags just request the picture;
      // shift selects JPEG.
      if (wParam == VK_SNAPSHOT) {
        if (render::gRenderer) {
          render::gRenderer->screenshotRequested = 1;
          render::gRenderer->screenshotAsJpeg = shiftDown ? 1 : 0;
        }
        return true;
      }
      return runKeyBinding(static_cast<uint32_t>(wParam), 1);
    case WM_CHAR: return screens.dispatchKeyToScreens(window, message, wParam, lParam);
    default: return false;
  }
}

bool InputMap::handleMouseWheel(int32_t delta, intptr_t) {
  const int32_t steps = delta / kWheelStep;
  if (!gSeams->gameRunning() || frontEndScreenOpen()) return false;
  // Without ctrl the raw delta goes to the command. With ctrl the camera distance changes by one:
  // a delta of -120 adds 1, 120 subtracts 1, and the result never drops below 1.
  if (!ctrlDown) {
    core::ConsoleParam param;
    param.type = core::kConsoleInteger;
    param.intValue = delta;
    runConsoleCommand(u"selectInventoryItem", &param, 1);
  } else if (gSeams->playerUnitExists()) {
    auto& config = core::gConfig();
    const int32_t distance = config.getConfigInt(cfg::kDebugCameraDistance) + (steps < 0 ? 1 : -1);
    config.setConfigInt(cfg::kDebugCameraDistance, distance < 1 ? 1 : distance);
  }
  return false;
}

void InputMap::pollHeldKeys() {
  core::recordCall("pollHeldKeys");
  if (!focus_) return;
  auto& windows = platform::win();
  // Read live rather than from shiftDown and ctrlDown, so polling does not depend on key messages
  // having arrived.
  const bool shift = (windows.getAsyncKeyState(platform::VK_SHIFT) & 0x8000) != 0;
  const bool ctrl = (windows.getAsyncKeyState(platform::VK_CONTROL) & 0x8000) != 0;
  auto& screens = gScreenManager();
  for (uint32_t vk = kFirstHeldKey; vk <= kLastHeldKey; ++vk) {
    // 0x8000 means down now, 0x0001 pressed since the last query; testing both catches a tap that
    // began and ended between two frames.
    if ((windows.getAsyncKeyState(static_cast<int>(vk)) & 0x8001) == 0) continue;
    gSeams->nudgeCameraCloser();
    // Screens get the poll as message 1 with a null window, and a screen that takes the key keeps
    // it from the bindings.
    if (screens.dispatchKeyToScreens(nullptr, 1, vk, 0)) continue;
    const uint32_t code = 2 * vk;
    if (auto* current = currentBindings()) {
      const InputBinding& record = (*current)[code];
      if (record.held && trySlots(record, shift, ctrl)) continue;
    }
    const InputBinding& root = contexts_[kRootContext][code];
    if (root.held) trySlots(root, shift, ctrl);
  }
}

void InputMap::setInputFocus(bool focus) {
  core::recordCallf("setInputFocus %d", focus ? 1 : 0);
  // After focus is lost the key-up message goes to another window, so a modifier left set would
  // stay stuck.
  if (!focus) shiftDown = ctrlDown = false;
  focus_ = focus ? 1 : 0;
  gScreenManager().broadcastInputFocus(focus);
}

void InputMap::updateCursorCentre() {
  core::recordCall("updateCursorCentre");
  const auto& config = core::gConfig();
  platform::Point centre{config.getConfigInt(cfg::kWidth) / 2, config.getConfigInt(cfg::kHeight) / 2};
  // setCursorPos needs screen coordinates, hence the conversion from the client area. The result
  // is cached, so it must be updated after the window moves or its size changes and before
  // centreCursor uses it.
  if (core::gMainWindow) platform::win().clientToScreen(core::gMainWindow, &centre);
  screenCentre[0] = centre.x;
  screenCentre[1] = centre.y;
}

void InputMap::centreCursor() {
  core::recordCall("centreCursor");
  const auto& config = core::gConfig();
  // Recording the centre as the last position first makes the move message caused by setCursorPos
  // yield no mouse-look delta. This happens without focus too, though the cursor itself then stays
  // put.
  lastMouse[0] = config.getConfigInt(cfg::kWidth) / 2;
  lastMouse[1] = config.getConfigInt(cfg::kHeight) / 2;
  if (render::gRenderer) render::gRenderer->offsetPointForScreenHeight(lastMouse);
  if (focus_) platform::win().setCursorPos(screenCentre[0], screenCentre[1]);
}

void InputMap::cursorAtScreenEdge(bool* left, bool* right) const {
  *left = *right = false;
  // Both answers are already false, so the early returns report no edge.
  if (!focus_) return;
  auto& windows = platform::win();
  platform::Point pos{};
  if (!windows.getCursorPos(&pos)) return;
  const auto& config = core::gConfig();
  // A windowed game compares client coordinates. At width 800 the left edge means x below 2 and
  // the right edge x of 799 or more.
  if (config.getConfigInt(cfg::kWindow) != 0 && core::gMainWindow) windows.screenToClient(core::gMainWindow, &pos);
  *left = pos.x < 2;
  *right = pos.x > config.getConfigInt(cfg::kWidth) - 2;
}

}  // namespace ui

#pragma once
// The one translation of physical keys into virtual-key codes: every key the
// keyboard reports (by its SDL scancode) has its virtual key, its PC scan code
// and whether it is an extended key. Keypad keys are always the numpad codes.
#include <cstdint>
#include <string_view>

namespace platform {

struct KeyTranslation {
  int sdlScancode = 0;
  uint8_t virtualKey = 0;
  uint8_t scanCode = 0;
  bool extended = false;
};

// Null for a scancode without a virtual key.
const KeyTranslation* keyFromScancode(int sdlScancode);
// By key name, without regard to case: "F1", "A", "5", "RETURN", "NUMPAD5",
// "LSHIFT" ... (the virtual-key names without "VK_", and a few aliases).
const KeyTranslation* keyFromName(std::string_view name);
// The name of a virtual key ("F1", "RETURN"), empty when it has none.
std::string_view virtualKeyName(uint8_t virtualKey);

}  // namespace platform

/*
 * Translates between SDL scancodes, key names and Windows virtual keys, all from two constant
 * tables. kKeys says what each physical key means and is expanded once into an array indexed by
 * scancode; kNames gives words for scancodes. Name lookups find a scancode first and then go
 * through keyFromScancode, so both routes return pointers into the same array. The reverse
 * direction, from virtual key to name, is a separate list built from the same tables on first use.
 */
#include "platform/window/key_table.h"

#include <SDL_scancode.h>

#include <array>
#include <cctype>
#include <string>

#include "platform/window/window_types.h"

namespace platform {

namespace {

// One physical key. The scan code alone does not identify it: Return and keypad Enter share 0x1C,
// and only the extended flag separates them.
struct Entry {
  SDL_Scancode scancode;
  // Must not be zero, because keyFromScancode reads a zero virtual key as an unmapped slot.
  uint8_t vk;
  uint8_t scan;
  bool extended;
};

// Left and right modifiers share one generic virtual key. Shift is told apart by scan code (0x2A
// and 0x36), while Ctrl and Alt differ only in the extended flag. Pause and Num Lock likewise
// share 0x45, with the flag set for Num Lock. Keypad digits carry 0x60 to 0x69, apart from the
// top-row digits, and their entries do not depend on the Num Lock state.
constexpr Entry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, 0x70, 0x3B, false},
    {SDL_SCANCODE_F2, 0x71, 0x3C, false},
    {SDL_SCANCODE_F3, 0x72, 0x3D, false},
    {SDL_SCANCODE_F4, 0x73, 0x3E, false},
    {SDL_SCANCODE_F5, 0x74, 0x3F, false},
    {SDL_SCANCODE_F6, 0x75, 0x40, false},
    {SDL_SCANCODE_F7, 0x76, 0x41, false},
    {SDL_SCANCODE_F8, 0x77, 0x42, false},
    {SDL_SCANCODE_F9, 0x78, 0x43, false},
    {SDL_SCANCODE_F10, 0x79, 0x44, false},
    {SDL_SCANCODE_F11, 0x7A, 0x57, false},
    {SDL_SCANCODE_F12, 0x7B, 0x58, false},
    {SDL_SCANCODE_F13, 0x7C, 0x64, false},
    {SDL_SCANCODE_F14, 0x7D, 0x65, false},
    {SDL_SCANCODE_F15, 0x7E, 0x66, false},
    {SDL_SCANCODE_F16, 0x7F, 0x67, false},
    {SDL_SCANCODE_F17, 0x80, 0x68, false},
    {SDL_SCANCODE_F18, 0x81, 0x69, false},
    {SDL_SCANCODE_F19, 0x82, 0x6A, false},
    {SDL_SCANCODE_F20, 0x83, 0x6B, false},
    {SDL_SCANCODE_F21, 0x84, 0x6C, false},
    {SDL_SCANCODE_F22, 0x85, 0x6D, false},
    {SDL_SCANCODE_F23, 0x86, 0x6E, false},
    {SDL_SCANCODE_F24, 0x87, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_KP_1, 0x61, 0x4F, false},
    {SDL_SCANCODE_KP_2, 0x62, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x63, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x64, 0x4B, false},
    {SDL_SCANCODE_KP_5, 0x65, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x66, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x67, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x68, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x69, 0x49, false},
    {SDL_SCANCODE_KP_0, 0x60, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

// Names of keys whose virtual key is not a letter, a digit or a function key.
struct Name {
  // Must be upper case, since keyFromName raises the word it is given before comparing.
  const char* name;
  SDL_Scancode scancode;
};
// Order matters when several names lead to one virtual key: virtualKeyName reports the first, so
// "BACK" wins over "BACKSPACE" and "SHIFT" over "LSHIFT". A scancode used here also needs an entry
// in kKeys, or the name resolves to null.
constexpr Name kNames[] = {
    {"BACK", SDL_SCANCODE_BACKSPACE},
    {"BACKSPACE", SDL_SCANCODE_BACKSPACE},
    {"TAB", SDL_SCANCODE_TAB},
    {"RETURN", SDL_SCANCODE_RETURN},
    {"ENTER", SDL_SCANCODE_RETURN},
    {"ESCAPE", SDL_SCANCODE_ESCAPE},
    {"ESC", SDL_SCANCODE_ESCAPE},
    {"SPACE", SDL_SCANCODE_SPACE},
    {"PRIOR", SDL_SCANCODE_PAGEUP},
    {"PAGEUP", SDL_SCANCODE_PAGEUP},
    {"NEXT", SDL_SCANCODE_PAGEDOWN},
    {"PAGEDOWN", SDL_SCANCODE_PAGEDOWN},
    {"END", SDL_SCANCODE_END},
    {"HOME", SDL_SCANCODE_HOME},
    {"LEFT", SDL_SCANCODE_LEFT},
    {"UP", SDL_SCANCODE_UP},
    {"RIGHT", SDL_SCANCODE_RIGHT},
    {"DOWN", SDL_SCANCODE_DOWN},
    {"INSERT", SDL_SCANCODE_INSERT},
    {"DELETE", SDL_SCANCODE_DELETE},
    {"SNAPSHOT", SDL_SCANCODE_PRINTSCREEN},
    {"PRINTSCREEN", SDL_SCANCODE_PRINTSCREEN},
    {"PAUSE", SDL_SCANCODE_PAUSE},
    {"CAPITAL", SDL_SCANCODE_CAPSLOCK},
    {"CAPSLOCK", SDL_SCANCODE_CAPSLOCK},
    {"NUMLOCK", SDL_SCANCODE_NUMLOCKCLEAR},
    {"SCROLL", SDL_SCANCODE_SCROLLLOCK},
    {"SHIFT", SDL_SCANCODE_LSHIFT},
    {"LSHIFT", SDL_SCANCODE_LSHIFT},
    {"RSHIFT", SDL_SCANCODE_RSHIFT},
    {"CONTROL", SDL_SCANCODE_LCTRL},
    {"CTRL", SDL_SCANCODE_LCTRL},
    {"LCONTROL", SDL_SCANCODE_LCTRL},
    {"LCTRL", SDL_SCANCODE_LCTRL},
    {"RCONTROL", SDL_SCANCODE_RCTRL},
    {"RCTRL", SDL_SCANCODE_RCTRL},
    {"MENU", SDL_SCANCODE_LALT},
    {"ALT", SDL_SCANCODE_LALT},
    {"LMENU", SDL_SCANCODE_LALT},
    {"LALT", SDL_SCANCODE_LALT},
    {"RMENU", SDL_SCANCODE_RALT},
    {"RALT", SDL_SCANCODE_RALT},
    {"LWIN", SDL_SCANCODE_LGUI},
    {"RWIN", SDL_SCANCODE_RGUI},
    {"APPS", SDL_SCANCODE_APPLICATION},
    {"MULTIPLY", SDL_SCANCODE_KP_MULTIPLY},
    {"ADD", SDL_SCANCODE_KP_PLUS},
    {"SUBTRACT", SDL_SCANCODE_KP_MINUS},
    {"DECIMAL", SDL_SCANCODE_KP_PERIOD},
    {"DIVIDE", SDL_SCANCODE_KP_DIVIDE},
    {"NUMPADENTER", SDL_SCANCODE_KP_ENTER},
    {"NUMPAD0", SDL_SCANCODE_KP_0},
    {"NUMPAD1", SDL_SCANCODE_KP_1},
    {"NUMPAD2", SDL_SCANCODE_KP_2},
    {"NUMPAD3", SDL_SCANCODE_KP_3},
    {"NUMPAD4", SDL_SCANCODE_KP_4},
    {"NUMPAD5", SDL_SCANCODE_KP_5},
    {"NUMPAD6", SDL_SCANCODE_KP_6},
    {"NUMPAD7", SDL_SCANCODE_KP_7},
    {"NUMPAD8", SDL_SCANCODE_KP_8},
    {"NUMPAD9", SDL_SCANCODE_KP_9},
    {"OEM_1", SDL_SCANCODE_SEMICOLON},
    {"SEMICOLON", SDL_SCANCODE_SEMICOLON},
    {"OEM_PLUS", SDL_SCANCODE_EQUALS},
    {"EQUALS", SDL_SCANCODE_EQUALS},
    {"OEM_COMMA", SDL_SCANCODE_COMMA},
    {"COMMA", SDL_SCANCODE_COMMA},
    {"OEM_MINUS", SDL_SCANCODE_MINUS},
    {"MINUS", SDL_SCANCODE_MINUS},
    {"OEM_PERIOD", SDL_SCANCODE_PERIOD},
    {"PERIOD", SDL_SCANCODE_PERIOD},
    {"OEM_2", SDL_SCANCODE_SLASH},
    {"SLASH", SDL_SCANCODE_SLASH},
    {"OEM_3", SDL_SCANCODE_GRAVE},
    {"GRAVE", SDL_SCANCODE_GRAVE},
    {"OEM_4", SDL_SCANCODE_LEFTBRACKET},
    {"LBRACKET", SDL_SCANCODE_LEFTBRACKET},
    {"OEM_5", SDL_SCANCODE_BACKSLASH},
    {"BACKSLASH", SDL_SCANCODE_BACKSLASH},
    {"OEM_6", SDL_SCANCODE_RIGHTBRACKET},
    {"RBRACKET", SDL_SCANCODE_RIGHTBRACKET},
    {"OEM_7", SDL_SCANCODE_APOSTROPHE},
    {"APOSTROPHE", SDL_SCANCODE_APOSTROPHE},
    {"OEM_102", SDL_SCANCODE_NONUSBACKSLASH},
};

// Spreads kKeys over an array with a slot for each scancode, so a key event is translated by index
// instead of a search. Slots without an entry keep their initial value, and keyFromScancode counts
// on their virtual key being zero.
struct Tables {
  std::array<KeyTranslation, SDL_NUM_SCANCODES> byScancode{};
  Tables() {
    // Should a scancode be listed twice, the later entry replaces the earlier one.
    for (const Entry& e : kKeys) byScancode[e.scancode] = KeyTranslation{e.scancode, e.vk, e.scan, e.extended};
  }
};

const Tables& tables() {
  // Built on the first call, so it is ready even when used during static initialization. It lives
  // until the program ends and is never changed, which lets callers keep pointers into it, as
  // ScriptEvent does with its key.
  static const Tables t;
  return t;
}

std::string upper(std::string_view s) {
  std::string out;
  // The cast keeps bytes of 0x80 and above from reaching toupper as negative values, for which its
  // behavior is undefined.
  for (char c : s) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

// Returns null both for a number outside the table and for a key without a translation, so callers
// have one case to check. The range test must come before the indexing.
const KeyTranslation* keyFromScancode(int sdlScancode) {
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return nullptr;
  const KeyTranslation& k = tables().byScancode[sdlScancode];
  return k.virtualKey ? &k : nullptr;
}

// Looks a name up without regard to case, first as a single letter or digit, then as a function
// key, then in kNames. An empty or unknown name gives null. Keys that share a virtual key stay
// distinct here because the result belongs to a scancode: "RCTRL" and "LCTRL" return different
// records.
const KeyTranslation* keyFromName(std::string_view name) {
  const std::string n = upper(name);
  // A lone "F" is settled here as the letter, before the function-key test, which wants at least
  // two characters. Punctuation is not accepted as itself: the semicolon key has to be written
  // "SEMICOLON" or "OEM_1".
  if (n.size() == 1 && (std::isalnum(static_cast<unsigned char>(n[0])))) {
    for (const Entry& e : kKeys) {
      // Virtual keys of letters and digits equal their ASCII codes, so the character can be
      // compared directly. "1" therefore means the top-row key, and the keypad one needs
      // "NUMPAD1".
      if (e.vk == static_cast<uint8_t>(n[0])) return keyFromScancode(e.scancode);
    }
  }
  // At most two digits may follow the F, so stoi below gets a short, purely numeric string and
  // cannot throw. A leading zero is accepted: "F05" is F5.
  if (n.size() >= 2 && n[0] == 'F' && n.find_first_not_of("0123456789", 1) == std::string::npos && n.size() <= 3) {
    const int f = std::stoi(n.substr(1));
    if (f >= 1 && f <= 24) {
      for (const Entry& e : kKeys) {
        // Function keys are numbered without gaps from VK_F1: F12 is 0x70 + 11 = 0x7B.
        if (e.vk == VK_F1 + f - 1) return keyFromScancode(e.scancode);
      }
    }
    // "F0" and "F25" have the shape of a function key but no key behind them, so the search ends
    // here.
    return nullptr;
  }
  for (const Name& entry : kNames) {
    if (n == entry.name) return keyFromScancode(entry.scancode);
  }
  return nullptr;
}

// Gives the name for a virtual key, or an empty view when it has none. The view points into a
// static list and stays valid until the program ends. A name does not always lead back to the same
// virtual key: VK_RSHIFT is named "RSHIFT", but keyFromName returns the generic VK_SHIFT for that
// word.
std::string_view virtualKeyName(uint8_t vk) {
  // With 256 slots, every uint8_t value is a valid index and the lookup needs no range test. The
  // lambda runs once, on the first call.
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> out;
    // Letters, digits and function keys are filled in here because kNames does not contain them.
    for (int c = 'A'; c <= 'Z'; ++c) out[c] = std::string(1, static_cast<char>(c));
    for (int c = '0'; c <= '9'; ++c) out[c] = std::string(1, static_cast<char>(c));
    for (int f = 1; f <= 24; ++f) out[VK_F1 + f - 1] = "F" + std::to_string(f);
    // The first name of each key is its own; later aliases do not replace it.
    for (const Name& entry : kNames) {
      const KeyTranslation* k = keyFromScancode(entry.scancode);
      // "NUMPADENTER" also maps to VK_RETURN but finds "RETURN" already there, so keypad Enter is
      // reported as "RETURN". The null test skips names whose key has no translation.
      if (k && out[k->virtualKey].empty()) out[k->virtualKey] = entry.name;
    }
    // kKeys holds only the generic Shift, Ctrl and Alt codes, so the loop above cannot reach the
    // left and right ones and they are named by hand.
    out[VK_LSHIFT] = "LSHIFT";
    out[VK_RSHIFT] = "RSHIFT";
    out[VK_LCONTROL] = "LCONTROL";
    out[VK_RCONTROL] = "RCONTROL";
    out[VK_LMENU] = "LMENU";
    out[VK_RMENU] = "RMENU";
    return out;
  }();
  return names[vk];
}

}  // namespace platform

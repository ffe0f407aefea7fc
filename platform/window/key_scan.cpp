/*
 * Maps a character to the key and shift state that type it, trying letters and digits by
 * arithmetic, then the shifted digits, the punctuation table and a few control characters.
 */
#include "platform/window/key_scan.h"

#include "platform/window/window_types.h"

namespace platform {

namespace {

// Lowest bit of the high byte, so it can be combined with a virtual key by OR.
constexpr int16_t kShift = 0x100;

// The punctuation keys of the US layout: unshifted, then shifted.
struct PunctuationKey {
  char16_t plain;
  char16_t shifted;
  uint8_t virtualKey;
};
constexpr PunctuationKey kPunctuation[] = {
    {u';', u':', VK_OEM_1},      {u'=', u'+', VK_OEM_PLUS}, {u',', u'<', VK_OEM_COMMA}, {u'-', u'_', VK_OEM_MINUS},
    {u'.', u'>', VK_OEM_PERIOD}, {u'/', u'?', VK_OEM_2},    {u'`', u'~', VK_OEM_3},     {u'[', u'{', VK_OEM_4},
    {u'\\', u'|', VK_OEM_5},     {u']', u'}', VK_OEM_6},    {u'\'', u'"', VK_OEM_7},
};
// Shift and the digit keys, from '0'.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

}  // namespace

int16_t vkKeyScan(char16_t ch) {
  // Letter keys carry the upper-case code: 'a' gives 0x41 and 'A' gives 0x141.
  if (ch >= u'a' && ch <= u'z') return static_cast<int16_t>(ch - u'a' + 'A');
  if (ch >= u'A' && ch <= u'Z') return static_cast<int16_t>(kShift | ch);
  if (ch >= u'0' && ch <= u'9') return static_cast<int16_t>(ch);
  // Stops at ten so the string's closing zero is not matched; '!' sits at index 1 and gives 0x131.
  for (int digit = 0; digit < 10; ++digit) {
    if (kShiftedDigits[digit] == ch) return static_cast<int16_t>(kShift | ('0' + digit));
  }
  for (const PunctuationKey& key : kPunctuation) {
    if (key.plain == ch) return key.virtualKey;
    if (key.shifted == ch) return static_cast<int16_t>(kShift | key.virtualKey);
  }
  switch (ch) {
    case u' ': return VK_SPACE;
    case u'\t': return VK_TAB;
    case u'\r': return VK_RETURN;
    case u'\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: return -1;
  }
}

}  // namespace platform

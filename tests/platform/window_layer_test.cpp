// The window layer: key translation, input to messages (from SDL events and
// from the event script), the queue, accelerators, focus, the cursor and
// device notifications, on the recording backing; and the SDL backing on
// the offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/window/headless_window_layer.h"
#include "platform/window/key_scan.h"
#include "platform/window/sdl_window_layer.h"

using namespace platform;

namespace {

// The part of a message that the tests compare. The window handle, the time and the cursor point
// are left out, so a test that cares about the window checks the handle itself.
struct Seen {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print messages in the hex form the expectations use. It sets the stream
// back to decimal at the end, so numbers written after it keep their usual form.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "{0x" << std::hex << s.message << ", 0x" << s.wParam << ", 0x" << s.lParam << std::dec << "}";
}

// Global because the window procedure is a plain function with no way to reach the fixture.
// Messages pile up across steps, so a test clears the list just before the step it wants to look
// at.
std::vector<Seen> gSent;  // what reached the window procedure

// Records first and only then runs the default handling, so messages that the default handling
// sends in turn stand after their cause: WM_CLOSE comes before the WM_DESTROY it leads to. The
// default handling is that of the installed layer, so the layer in use must be installed before
// messages arrive.
intptr_t recordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  gSent.push_back({message, wParam, lParam});
  return win().defWindowProc(window, message, wParam, lParam);
}

// Each test starts with a recording layer, two registered classes and one popup window that is not
// yet shown. Its client area starts at screen (10, 20) and measures 300 by 200; many expected
// coordinates below rest on these numbers.
class WindowLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    system.install();
    layer.install();
    layer.setEventScript("");
    WindowClass c;
    // Only "Test" asks for double clicks. "Plain" shares the procedure but not the style, so the
    // mouse test can show that the class decides what a second press becomes.
    c.style = CS_DBLCLKS;
    c.proc = recordingProc;
    c.className = u"Test";
    ASSERT_NE(layer.registerClass(c), 0);
    c.style = 0;
    c.className = u"Plain";
    ASSERT_NE(layer.registerClass(c), 0);
    window = layer.createWindowEx(0, u"Test", u"T", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    // Creating the window already sent messages. Dropping them lets a test read the list from its
    // first entry.
    gSent.clear();
  }
  void TearDown() override { gSent.clear(); }

  // Everything the queue holds, taken off it.
  std::vector<Seen> drain() {
    std::vector<Seen> out;
    Msg m;
    // A paint message comes back until its window is validated, so without the validateRect call
    // this loop would not end. Paints are left out of the result. The last peek, which finds
    // nothing, also lets a frame run, so a call to drain() moves the frame number on.
    while (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_PAINT) {
        layer.validateRect(m.hwnd);
        continue;
      }
      out.push_back({m.message, m.wParam, m.lParam});
    }
    return out;
  }

  // Sends a key through the same translation as a real SDL event. It changes the layer's key state
  // as well as the queue, so a key pressed here counts as held until the matching release, even
  // after its messages are drained.
  void key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    translateSdlEvent(layer, window, e);
  }

  // Declared before the layer, so it is destroyed after it.
  HeadlessSystem system;
  HeadlessWindowLayer layer;
  WindowHandle window = nullptr;
};

}  // namespace

TEST(KeyTable, ScancodesBecomeVirtualKeysWithScanCodes) {
  // The expected row for one key. The extended flag matters where two keys share the other values:
  // both Enter keys are VK_RETURN with 0x1C, and only the keypad one is extended.
  struct Case {
    SDL_Scancode scancode;
    uint8_t vk, scan;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_A, 'A', 0x1E, false},
      {SDL_SCANCODE_0, '0', 0x0B, false},
      {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
      {SDL_SCANCODE_KP_5, 0x65, 0x4C, false},
      {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
      {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
      {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
      {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
      {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
      {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
      {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
      {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
      {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
      {SDL_SCANCODE_F12, 0x7B, 0x58, false},
      {SDL_SCANCODE_F24, VK_F24, 0x76, false},
      {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
      {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
      {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    const KeyTranslation* k = keyFromScancode(c.scancode);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->virtualKey, c.vk);
    EXPECT_EQ(k->scanCode, c.scan);
    EXPECT_EQ(k->extended, c.extended);
  }
  // A null result means that there is no translation. It covers a real key that the table leaves
  // out (mute) as well as numbers just outside the SDL range at either end, so a caller may pass a
  // raw number without checking it.
  EXPECT_EQ(keyFromScancode(SDL_SCANCODE_UNKNOWN), nullptr);
  EXPECT_EQ(keyFromScancode(SDL_SCANCODE_MUTE), nullptr);
  EXPECT_EQ(keyFromScancode(-1), nullptr);
  EXPECT_EQ(keyFromScancode(SDL_NUM_SCANCODES), nullptr);
}

TEST(KeyTable, NoTwoKeysShareAScanCodeOrAVirtualKey) {
  // A key message tells keys apart by scan code and extended flag, a
  // binding by virtual key. Sharing is allowed only where Windows shares:
  // the two sides of a modifier and the two Enter keys share their virtual
  // key (the scan code or the extended flag tells them apart), and the
  // backslash key has two USB names, one key on any keyboard.
  const std::set<std::set<int>> twins = {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
                                         {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
                                         {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
                                         {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
                                         {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}};
  // The one pair that may share both the scan code and the extended flag. The other twins share
  // only the virtual key.
  const std::set<int> oneKey = {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH};
  // Both maps collect every key under the value it translates to, so a clash shows up as a set
  // with more than one member.
  std::map<std::pair<int, bool>, std::set<int>> byScanCode;
  std::map<int, std::set<int>> byVirtualKey;
  int keys = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const KeyTranslation* k = keyFromScancode(sc);
    if (!k) continue;
    ++keys;
    // The entry must name the scancode it was looked up by. This catches a lookup that lands on a
    // neighbouring row.
    EXPECT_EQ(k->sdlScancode, sc);
    EXPECT_NE(k->scanCode, 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    byScanCode[{k->scanCode, k->extended}].insert(sc);
    byVirtualKey[k->virtualKey].insert(sc);
  }
  // The checks below pass on an empty table, so this makes sure that there was something to check.
  EXPECT_GT(keys, 100);
  auto names = [](const std::set<int>& s) {
    std::string out;
    for (int sc : s) out += std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc))) + " ";
    return out;
  };
  for (const auto& [scan, scancodes] : byScanCode) {
    // Whole sets are compared, so a third key that joined an allowed pair would still fail.
    EXPECT_TRUE(scancodes.size() == 1 || scancodes == oneKey)
        << "scan code 0x" << std::hex << scan.first << (scan.second ? " extended" : "") << ": " << names(scancodes);
  }
  for (const auto& [vk, scancodes] : byVirtualKey) {
    // twins holds complete sets: the two Enter keys together pass, but either of them with an
    // unrelated key does not.
    EXPECT_TRUE(scancodes.size() == 1 || twins.count(scancodes))
        << "virtual key 0x" << std::hex << vk << ": " << names(scancodes);
  }
}

TEST(KeyTable, NamesFindKeysWithoutRegardToCase) {
  // Names that stand for two keys pick one: "enter" is the main Return key and "alt" the left Alt.
  // "F" alone is the letter, while "F25" lies past the last function key and finds nothing.
  struct Case {
    const char* name;
    SDL_Scancode scancode;  // UNKNOWN: no key
  } cases[] = {{"f1", SDL_SCANCODE_F1},
               {"F24", SDL_SCANCODE_F24},
               {"F25", SDL_SCANCODE_UNKNOWN},
               {"a", SDL_SCANCODE_A},
               {"7", SDL_SCANCODE_7},
               {"Return", SDL_SCANCODE_RETURN},
               {"enter", SDL_SCANCODE_RETURN},
               {"numpad5", SDL_SCANCODE_KP_5},
               {"RALT", SDL_SCANCODE_RALT},
               {"alt", SDL_SCANCODE_LALT},
               {"Escape", SDL_SCANCODE_ESCAPE},
               {"oem_3", SDL_SCANCODE_GRAVE},
               {"nosuch", SDL_SCANCODE_UNKNOWN},
               {"", SDL_SCANCODE_UNKNOWN},
               {"F", SDL_SCANCODE_F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyTranslation* k = keyFromName(c.name);
    if (c.scancode == SDL_SCANCODE_UNKNOWN) {
      EXPECT_EQ(k, nullptr);
    } else {
      ASSERT_TRUE(k);
      EXPECT_EQ(k->sdlScancode, c.scancode);
    }
  }
  // The other direction, from virtual key to name. It gives a single spelling, so "enter" does not
  // come back, and a code without a name gives an empty string.
  EXPECT_EQ(virtualKeyName(VK_RETURN), "RETURN");
  EXPECT_EQ(virtualKeyName(0x65), "NUMPAD5");
  EXPECT_EQ(virtualKeyName('Q'), "Q");
  EXPECT_EQ(virtualKeyName(VK_F10), "F10");
  EXPECT_EQ(virtualKeyName(VK_RMENU), "RMENU");
  EXPECT_EQ(virtualKeyName(0xFF), "");
}

TEST_F(WindowLayerTest, KeysBecomeKeyMessages) {
  struct Case {
    const char* name;
    std::vector<std::pair<SDL_Scancode, int>> keys;  // 1 down, 0 up, 2 repeat
    // In lParam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
    // flag, bit 29 Alt held, bit 30 "was down before" and bit 31 "released". So A (0x1E) gives
    // 0x001E0001 when pressed, 0x401E0001 when repeated and 0xC01E0001 when released. Alt's own
    // release lacks bit 29, since Alt is up by then. F10 is a system key without that bit, and
    // holding Ctrl turns Alt+Q back into a plain key message.
    std::vector<Seen> messages;
  } cases[] = {
      {"letter",
       {{SDL_SCANCODE_A, 1}, {SDL_SCANCODE_A, 2}, {SDL_SCANCODE_A, 0}},
       {{WM_KEYDOWN, 'A', 0x001E0001},
        {WM_KEYDOWN, 'A', 0x401E0001},
        {WM_KEYUP, 'A', static_cast<intptr_t>(0xC01E0001u)}}},
      {"Alt+Enter",
       {{SDL_SCANCODE_LALT, 1}, {SDL_SCANCODE_RETURN, 1}, {SDL_SCANCODE_RETURN, 0}, {SDL_SCANCODE_LALT, 0}},
       {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {WM_SYSKEYDOWN, VK_RETURN, 0x201C0001},
        {WM_SYSKEYUP, VK_RETURN, static_cast<intptr_t>(0xE01C0001u)},
        {WM_SYSKEYUP, VK_MENU, static_cast<intptr_t>(0xC0380001u)}}},
      {"keypad enter is extended", {{SDL_SCANCODE_KP_ENTER, 1}}, {{WM_KEYDOWN, VK_RETURN, 0x011C0001}}},
      {"keypad digit", {{SDL_SCANCODE_KP_5, 1}}, {{WM_KEYDOWN, 0x65, 0x004C0001}}},
      {"F10 is a system key", {{SDL_SCANCODE_F10, 1}}, {{WM_SYSKEYDOWN, VK_F10, 0x00440001}}},
      {"Ctrl+Alt is not",
       {{SDL_SCANCODE_LCTRL, 1}, {SDL_SCANCODE_RALT, 1}, {SDL_SCANCODE_Q, 1}},
       {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_SYSKEYDOWN, VK_MENU, 0x21380001}, {WM_KEYDOWN, 'Q', 0x00100001}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWindowLayer fresh;  // key state starts clear for each case
    fresh.install();
    fresh.setEventScript("");
    WindowClass wc;
    wc.proc = recordingProc;
    wc.className = u"Test";
    fresh.registerClass(wc);
    const WindowHandle w =
        fresh.createWindowEx(0, u"Test", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (const auto& [code, action] : c.keys) {
      SDL_Event e{};
      // Both a press (1) and a repeat (2) are key-down events to SDL; only the repeat flag set
      // below tells them apart.
      e.type = action ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.scancode = code;
      e.key.repeat = action == 2;
      translateSdlEvent(fresh, w, e);
    }
    std::vector<Seen> got;
    // Unlike drain(), the loop below does not handle WM_PAINT. It relies on the window never being
    // shown, because a pending paint would keep it from ending.
    Msg m;
    while (fresh.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) got.push_back({m.message, m.wParam, m.lParam});
    EXPECT_EQ(got, c.messages);
    // The fresh layer is destroyed at the end of this pass. The fixture's layer has to be the
    // installed one again before that, since the window procedure works through whichever layer is
    // installed.
    layer.install();
  }
  // Key state follows the keys, with the side of a modifier.
  key(SDL_SCANCODE_RSHIFT, true);
  // A held key sets the top bit of a signed 16-bit result, which makes it negative. The right
  // Shift sets both its own state and that of the plain VK_SHIFT, and leaves the left one alone.
  EXPECT_LT(layer.getKeyState(VK_SHIFT), 0);
  EXPECT_LT(layer.getKeyState(VK_RSHIFT), 0);
  EXPECT_EQ(layer.getKeyState(VK_LSHIFT), 0);
  key(SDL_SCANCODE_RSHIFT, false);
  // Only the "down" bit is tested. The low bit of a key state is a toggle in the Windows call, and
  // a press may have changed it.
  EXPECT_EQ(layer.getKeyState(VK_SHIFT) & 0x8000, 0);

  // The asynchronous state also tells a press since the last query of the
  // key: a tap between two queries is seen once.
  layer.getAsyncKeyState('Q');
  key(SDL_SCANCODE_Q, true);
  key(SDL_SCANCODE_Q, false);
  EXPECT_EQ(layer.getAsyncKeyState('Q'), 1) << "tapped, up again";
  EXPECT_EQ(layer.getAsyncKeyState('Q'), 0) << "the query cleared it";
  key(SDL_SCANCODE_Q, true);
  // The top bit says that the key is down now, the low bit that it was pressed since the last
  // query. The cast to unsigned lets the result be compared with the bit pattern, as 0x8001 is
  // negative in 16 signed bits.
  EXPECT_EQ(static_cast<uint16_t>(layer.getAsyncKeyState('Q')), 0x8001u);
  EXPECT_EQ(static_cast<uint16_t>(layer.getAsyncKeyState('Q')), 0x8000u) << "held, no new press";
  key(SDL_SCANCODE_Q, false);
  // An index past the 256 virtual keys gives 0 and must not read outside the state table.
  EXPECT_EQ(layer.getAsyncKeyState(300), 0);
}

TEST(KeyScan, CharactersOfTheUsLayout) {
  struct Case {
    char16_t ch;
    // The low byte is the virtual key and the high byte the modifiers, with 1 for Shift: '(' is
    // Shift and the 9 key, 0x100 | 0x39 = 0x139. A character that the US layout cannot type, and
    // the null character, give -1.
    int16_t expected;
  };
  const Case cases[] = {
      {u'a', 'A'},       {u'z', 'Z'},         {u'Q', 0x100 | 'Q'},
      {u'7', '7'},       {u'(', 0x100 | '9'}, {u')', 0x100 | '0'},
      {u'+', 0x1BB},     {u'=', 0xBB},        {u'-', 0xBD},
      {u'_', 0x1BD},     {u'/', 0xBF},        {u'?', 0x1BF},
      {u'\'', 0xDE},     {u'"', 0x1DE},       {u'`', 0xC0},
      {u' ', VK_SPACE},  {u'\t', VK_TAB},     {u'\r', VK_RETURN},
      {0x1B, VK_ESCAPE}, {u'\u00e9', -1},     {0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(vkKeyScan(c.ch), c.expected) << static_cast<int>(c.ch);
}

TEST_F(WindowLayerTest, TextBecomesCharactersAndControlKeysAreMadeFromKeys) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL delivers UTF-8 and WM_CHAR carries UTF-16 units, so three characters become four messages.
  // The last is U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D and
  // lower ten bits 0x200 give 0xDE00.
  std::strcpy(e.text.text, "a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, one character outside the BMP
  translateSdlEvent(layer, window, e);
  EXPECT_EQ(drain(),
            (std::vector<Seen>{{WM_CHAR, 'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}));

  // Backspace, Tab, Return and Escape make their characters when translated,
  // ahead of what already waits; other keys and system keys make none.
  struct Case {
    SDL_Scancode key;
    char16_t character;  // 0: none
  } cases[] = {{SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},     {SDL_SCANCODE_RETURN, 13},
               {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27}, {SDL_SCANCODE_A, 0},
               {SDL_SCANCODE_F1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    key(c.key, true);
    // A message placed behind the key press. The character has to come out before it, which shows
    // that translateMessage puts it at the front of the queue and not at the end.
    layer.postMessage(window, WM_USER, 0, 0);
    Msg m;
    ASSERT_TRUE(layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    // True for any key message, also when no character comes of it, so the result does not tell
    // whether one was made.
    EXPECT_TRUE(layer.translateMessage(&m));
    const auto rest = drain();
    if (c.character) {
      ASSERT_EQ(rest.size(), 2u);
      // A character made from a key takes over that key's lParam, while one from text input has a
      // plain 1.
      EXPECT_EQ(rest[0], (Seen{WM_CHAR, c.character, m.lParam}));
    } else {
      EXPECT_EQ(rest.size(), 1u);
    }
    // Releases the key and empties the queue, so the next case finds only its own messages.
    key(c.key, false);
    drain();
  }
  key(SDL_SCANCODE_LCTRL, true);
  key(SDL_SCANCODE_RETURN, true);
  drain();
  // The queued press was drained, so the message is built by hand. Nothing in it mentions Ctrl;
  // that comes from the layer's key state, where Ctrl is still held.
  Msg enter{window, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {}};
  layer.translateMessage(&enter);
  EXPECT_TRUE(drain().empty()) << "no control character with Ctrl held";
}

TEST_F(WindowLayerTest, MouseInputBecomesMouseMessages) {
  const intptr_t at = makeLParam(30, 40);
  // The cases run in order on one layer and the buttons add up: after the single left release no
  // button goes up again, so "right" expects left and right together. Moving or removing a case
  // changes the wParam of those after it. The second click becomes a double click and the third a
  // plain press again. For the side buttons the high word names the button.
  struct Case {
    const char* name;
    SDL_EventType type;
    uint8_t button;
    uint8_t clicks;
    Seen message;
  } cases[] = {
      {"left press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, {WM_LBUTTONDOWN, MK_LBUTTON, at}},
      {"left release", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, {WM_LBUTTONUP, 0, at}},
      {"second click", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, {WM_LBUTTONDBLCLK, MK_LBUTTON, at}},
      {"third click", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, {WM_LBUTTONDOWN, MK_LBUTTON, at}},
      {"right", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at}},
      {"middle double",
       SDL_MOUSEBUTTONDOWN,
       SDL_BUTTON_MIDDLE,
       2,
       {WM_MBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON, at}},
      {"x2",
       SDL_MOUSEBUTTONDOWN,
       SDL_BUTTON_X2,
       1,
       {WM_XBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON2 | (XBUTTON2 << 16), at}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Event e{};
    e.type = c.type;
    e.button.button = c.button;
    e.button.clicks = c.clicks;
    e.button.x = 30;
    e.button.y = 40;
    translateSdlEvent(layer, window, e);
    EXPECT_EQ(drain(), std::vector<Seen>{c.message});
    ASSERT_FALSE(gSent.empty());
    // The cursor question is sent straight to the procedure, while the mouse message waits in the
    // queue. Its lParam has the hit area in the low word and the mouse message it belongs to in
    // the high word.
    EXPECT_EQ(gSent.back(), (Seen{WM_SETCURSOR, reinterpret_cast<uintptr_t>(window),
                                  makeLParam(HTCLIENT, static_cast<int32_t>(c.message.message))}));
  }
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 5;
  e.motion.y = 6;
  translateSdlEvent(layer, window, e);
  EXPECT_EQ(drain(),
            (std::vector<Seen>{{WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON2, makeLParam(5, 6)}}));
  Point p;
  layer.getCursorPos(&p);
  EXPECT_EQ(p.x, 15);  // the window's client area starts at (10, 20)
  EXPECT_EQ(p.y, 26);
  // SDL_Event is a union, so the motion's values are wiped before the wheel fields are set.
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  translateSdlEvent(layer, window, e);
  e.wheel.y = 1;
  // A flipped wheel reports the opposite sign, so 1 has to come out as one notch down, -120.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  translateSdlEvent(layer, window, e);
  const auto wheel = drain();
  ASSERT_EQ(wheel.size(), 2u);
  EXPECT_EQ(wheel[0].message, WM_MOUSEWHEEL);
  // The high word holds a signed distance of 120 for each notch: -2 gives -240. Without the cast
  // it would read as a large positive number.
  EXPECT_EQ(static_cast<int16_t>(hiWord(wheel[0].wParam)), -240);
  EXPECT_EQ(static_cast<int16_t>(hiWord(wheel[1].wParam)), -120);
  // The wheel event set no position, so the message carries the cursor position left by the motion
  // above: 10 + 5 and 20 + 6. Unlike the other mouse messages, it is not relative to the window.
  EXPECT_EQ(wheel[0].lParam, makeLParam(15, 26)) << "screen coordinates";

  // A class without double clicks gets a second press.
  const WindowHandle plain =
      layer.createWindowEx(0, u"Plain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The press is reported as a double click, but the "Plain" class lacks CS_DBLCLKS and so gets an
  // ordinary button-down.
  layer.inputMouseButton(plain, 0, true, true, 1, 1);
  const auto m = drain();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
}

TEST_F(WindowLayerTest, WindowEventsReachTheProcedureAtOnce) {
  // Each case starts from the state the one before it left. The repeated events expect nothing,
  // because only a change is reported. "restored" gives back the size from before minimising, 300
  // by 200. "closed" has to stay last, since it destroys the window.
  struct Case {
    const char* name;
    uint8_t event;
    int32_t data1, data2;
    std::vector<Seen> sent;
  } cases[] = {
      {"focus gained", SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, {{WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}}},
      {"focus gained again", SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, {}},
      {"focus lost", SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, {{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_KILLFOCUS, 0, 0}}},
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, 0, 0, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
      {"minimised again", SDL_WINDOWEVENT_MINIMIZED, 0, 0, {}},
      {"restored", SDL_WINDOWEVENT_RESTORED, 0, 0, {{WM_SIZE, SIZE_RESTORED, makeLParam(300, 200)}}},
      {"moved", SDL_WINDOWEVENT_MOVED, 50, 60, {{WM_MOVE, 0, makeLParam(50, 60)}}},
      {"resized", SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480, {{WM_SIZE, SIZE_RESTORED, makeLParam(640, 480)}}},
      {"closed", SDL_WINDOWEVENT_CLOSE, 0, 0, {{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}, {WM_NCDESTROY, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSent.clear();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.event;
    e.window.data1 = c.data1;
    e.window.data2 = c.data2;
    translateSdlEvent(layer, window, e);
    // Works on a copy, so that the handle in lParam can be blanked without touching the record.
    std::vector<Seen> sent = gSent;
    for (Seen& s : sent) {
      if (s.message == WM_ACTIVATE) s.lParam = 0;  // the other window of the change
    }
    EXPECT_EQ(sent, c.sent);
  }
  EXPECT_FALSE(layer.isWindow(window)) << "the default procedure destroys a closed window";
}

TEST_F(WindowLayerTest, QueueOrderQuitAndPaint) {
  // Showing the window makes it need painting, which supplies the WM_PAINT at the end of the
  // expected order.
  layer.showWindow(window, SW_SHOWNORMAL);
  layer.postMessage(window, WM_USER + 1, 1, 0);
  // The quit request is posted before WM_USER + 2 but comes out after it: it waits until the
  // posted messages are gone.
  layer.postQuitMessage(7);
  // A message without a window is accepted, while a handle that belongs to no window is refused.
  layer.postMessage(nullptr, WM_USER + 2, 2, 0);
  EXPECT_FALSE(layer.postMessage(reinterpret_cast<WindowHandle>(0x1234), WM_USER, 0, 0));
  Msg m;
  ASSERT_TRUE(layer.peekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u) << "without removal the message stays";
  // Posted messages come first, in their order, then quit, then paint. Quit is delivered once;
  // paint is listed twice because taking it does not remove its cause.
  const uint32_t expected[] = {WM_USER + 1, WM_USER + 2, WM_QUIT, WM_PAINT, WM_PAINT};
  for (uint32_t e : expected) {
    ASSERT_TRUE(layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, e);
  }
  EXPECT_EQ(m.hwnd, window) << "paint stays until the window is validated";
  gSent.clear();
  // The default handling of WM_PAINT validates the window. That is why the next peek finds the
  // queue empty although the test never calls validateRect.
  EXPECT_EQ(layer.dispatchMessage(&m), 0);
  EXPECT_EQ(gSent, (std::vector<Seen>{{WM_PAINT, 0, 0}}));
  const uint32_t frame = layer.frameNumber();
  EXPECT_FALSE(layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(layer.frameNumber(), frame + 1) << "an empty queue lets a frame run";
  // Only a removing peek that finds nothing moves the frame number; looking without removal leaves
  // it as it is.
  EXPECT_FALSE(layer.peekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(layer.frameNumber(), frame + 1);

  // The quit message carries a negative code whole.
  layer.postQuitMessage(-1);
  ASSERT_TRUE(layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // wParam is unsigned and as wide as a pointer, so the code is read back through the signed type
  // of that width before it is narrowed.
  EXPECT_EQ(static_cast<int>(static_cast<intptr_t>(m.wParam)), -1);

  // Messages of a destroyed window go with it.
  layer.postMessage(window, WM_USER, 0, 0);
  layer.destroyWindow(window);
  EXPECT_TRUE(drain().empty());
  // Copies what a caller may still hold after the window is gone. Dispatching it must give 0 and
  // not reach a procedure.
  Msg stale{window, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(layer.dispatchMessage(&stale), 0);
  EXPECT_FALSE(layer.destroyWindow(window));
}

TEST_F(WindowLayerTest, AcceleratorTable148) {
  EXPECT_EQ(layer.loadAccelerators(nullptr, 147), nullptr);
  const AcceleratorHandle table = layer.loadAccelerators(nullptr, kAcceleratorTableId);
  ASSERT_TRUE(table);
  // The modifiers must match exactly: an extra Shift or Ctrl stops the command. Keys are matched
  // by virtual key, so the keypad Enter and the right Alt work like their twins.
  struct Case {
    const char* name;
    std::vector<SDL_Scancode> held;
    SDL_Scancode key;
    int command;  // 0: not translated
  } cases[] = {
      {"Alt+Enter", {SDL_SCANCODE_LALT}, SDL_SCANCODE_RETURN, kCommandToggleFullScreen},
      {"AltGr+Enter", {SDL_SCANCODE_RALT}, SDL_SCANCODE_KP_ENTER, kCommandToggleFullScreen},
      {"Alt+F4", {SDL_SCANCODE_LALT}, SDL_SCANCODE_F4, kCommandExit},
      {"Enter", {}, SDL_SCANCODE_RETURN, 0},
      {"F4", {}, SDL_SCANCODE_F4, 0},
      {"Alt+Shift+Enter", {SDL_SCANCODE_LALT, SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_RETURN, 0},
      {"Ctrl+Alt+F4", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_F4, 0},
      {"Alt+F5", {SDL_SCANCODE_LALT}, SDL_SCANCODE_F5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (SDL_Scancode h : c.held) key(h, true);
    key(c.key, true);
    std::vector<Msg> taken;
    Msg m;
    while (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) taken.push_back(m);
    ASSERT_FALSE(taken.empty());
    gSent.clear();
    // The last message taken is the key itself, as the modifiers were pressed before it. Shift
    // leaves no mark in that message, so the layer has to look at the key state, and the held keys
    // may be released only after this call.
    EXPECT_EQ(layer.translateAccelerator(window, table, &taken.back()), c.command ? 1 : 0);
    if (c.command) {
      ASSERT_FALSE(gSent.empty());
      // The command is sent at once and not queued. The 1 in the high word marks it as coming from
      // an accelerator.
      EXPECT_EQ(gSent.front(), (Seen{WM_COMMAND, makeWParam(c.command, 1), 0}));
    } else {
      EXPECT_TRUE(gSent.empty());
    }
    key(c.key, false);
    // Key state lasts from case to case, so a modifier left down here would spoil the next one.
    for (SDL_Scancode h : c.held) key(h, false);
    drain();
  }
  Msg m{window, WM_SYSKEYDOWN, VK_RETURN, 1 << 29, 0, {}};
  EXPECT_EQ(layer.translateAccelerator(nullptr, table, &m), 0) << "no window";
  EXPECT_EQ(layer.translateAccelerator(window, nullptr, &m), 0) << "no table";
}

TEST_F(WindowLayerTest, ScriptPlaysBeforeItsFrameAndSkipsBadLines) {
  // Bad lines are reported while the script is being set, so the capture has to start before that
  // call.
  testing::internal::CaptureStderr();
  // Each line starts with the frame it belongs to, and the order of the lines does not matter
  // between frames: "3 close" stands first and plays last. "char a" gives the character itself,
  // "char 65" its code, here 'A'. A carriage return before the line end does no harm.
  layer.setEventScript(
      "# comment\n"
      "3 close\n"
      "2 key F1 down\r\n"
      "2 key F1 up\n"
      "1 char a\n"
      "1 char 65\n"
      "1 mouse 10 20 right down\n"
      "1 mouse 10 20 left double\n"
      "1 move 7 8\n"
      "1 wheel 2\n"
      "0 minimize\n"
      "0 restore\n"
      "x close\n"
      "4 key NoKey down\n"
      "4 mouse 1 2 thumb down\n"
      "4 char ab\n"
      "4 move 1\n"
      "4 jump\n"
      "4 move 1 99999\n");
  const std::string errors = testing::internal::GetCapturedStderr();
  // Line numbers start at 1 and count the comment line. The bad lines have, in order: a frame that
  // is no number, an unknown key, an unknown button, two letters for one character, a missing
  // coordinate, an unknown action and a coordinate out of range.
  for (int line : {13, 14, 15, 16, 17, 18, 19}) {
    EXPECT_NE(errors.find("line " + std::to_string(line) + " skipped"), std::string::npos) << errors;
  }
  EXPECT_EQ(errors.find("line 2 "), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 7) << "each bad line once:\n" << errors;

  // The loop: a frame runs whenever the queue is empty; the procedure ends it at WM_CLOSE.
  std::vector<std::pair<uint32_t, Seen>> byFrame;  // frame number of each message dispatched
  uint32_t framesRun = 0;
  Msg m;
  // The limit keeps the test from hanging if the quit message never comes.
  for (int guard = 0; guard < 100; ++guard) {
    if (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) break;
      if (m.message == WM_PAINT) layer.validateRect(m.hwnd);
      layer.translateMessage(&m);
      layer.dispatchMessage(&m);
      // Stores the frame number in force when the message was dispatched, to compare it with the
      // number in the script.
      byFrame.push_back({layer.frameNumber(), {m.message, m.wParam, m.lParam}});
    } else {
      ++framesRun;
      // Quit is posted once the window is gone; the next peek returns it and the loop ends.
      if (!layer.isWindow(window)) layer.postQuitMessage(0);
    }
  }
  EXPECT_EQ(framesRun, 3u) << "frames 1 and 2 ran; frame 3 found the window closed";
  // Coordinates and buttons carry over between script lines: the right button is still held when
  // the left one is double-clicked. The wheel line gives no position and uses the cursor's, (7, 8)
  // in the window plus its origin (10, 20), so (17, 28). Two notches make 240 in the high word.
  std::vector<std::pair<uint32_t, Seen>> expected = {
      {1, {WM_CHAR, 'a', 1}},
      {1, {WM_CHAR, 'A', 1}},
      {1, {WM_RBUTTONDOWN, MK_RBUTTON, makeLParam(10, 20)}},
      {1, {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_RBUTTON, makeLParam(10, 20)}},
      {1, {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, makeLParam(7, 8)}},
      {1, {WM_MOUSEWHEEL, MK_LBUTTON | MK_RBUTTON | (240u << 16), makeLParam(17, 28)}},
      {2, {WM_KEYDOWN, VK_F1, 0x003B0001}},
      {2, {WM_KEYUP, VK_F1, static_cast<intptr_t>(0xC03B0001u)}},
  };
  EXPECT_EQ(byFrame.size(), expected.size());
  // Stops at the shorter list, so a wrong count shows as failures and does not read past the end.
  for (size_t i = 0; i < std::min(byFrame.size(), expected.size()); ++i) {
    EXPECT_EQ(byFrame[i].first, expected[i].first) << i;
    EXPECT_EQ(byFrame[i].second, expected[i].second) << i;
  }
  // Minimise and restore came before frame 1, sent at once; the close in frame 3.
  auto sentIndex = [](uint32_t message, uintptr_t wParam) {
    for (size_t i = 0; i < gSent.size(); ++i) {
      if (gSent[i].message == message && gSent[i].wParam == wParam) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GE(sentIndex(WM_SIZE, SIZE_MINIMIZED), 0);
  EXPECT_GT(sentIndex(WM_SIZE, SIZE_RESTORED), sentIndex(WM_SIZE, SIZE_MINIMIZED));
  EXPECT_GE(sentIndex(WM_CLOSE, 0), 0);
}

TEST_F(WindowLayerTest, ActivationFocusAndCreation) {
  EXPECT_TRUE(gSent.empty());
  layer.showWindow(window, SW_SHOWNORMAL);
  EXPECT_EQ(gSent, (std::vector<Seen>{{WM_SHOWWINDOW, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, 0, 0}}));
  EXPECT_EQ(layer.getFocus(), window);
  gSent.clear();
  // The call returns the window that had the focus before, which here is the same one.
  EXPECT_EQ(layer.setFocus(window), window);
  EXPECT_TRUE(gSent.empty()) << "focus on the focused window sends nothing";

  // Creation: WM_CREATE, then the size and position of the client area.
  const WindowHandle framed = layer.createWindowEx(0, u"test", u"F", WS_OVERLAPPEDWINDOW, 100, 100, 208, 227, nullptr,
                                                   nullptr, nullptr, nullptr);
  ASSERT_TRUE(framed) << "class names compare without regard to case";
  Rect client, outer;
  layer.getClientRect(framed, &client);
  layer.getWindowRect(framed, &outer);
  // The size passed in is the outer one. The frame takes 4 on each side and at the bottom, and 23
  // at the top: 208 - 8 = 200 and 227 - 27 = 200.
  EXPECT_EQ(client, (Rect{0, 0, 200, 200}));
  EXPECT_EQ(outer, (Rect{100, 100, 308, 327}));
  Rect wanted{0, 0, 200, 200};
  // Goes the other way, from the wanted client area to the outer rectangle, with the same border
  // sizes.
  WindowLayer::adjustWindowRect(&wanted, WS_OVERLAPPEDWINDOW, false);
  EXPECT_EQ(wanted, (Rect{-4, -23, 204, 204}));
  EXPECT_EQ(gSent[0], (Seen{WM_CREATE, 0, 0}));
  EXPECT_EQ(gSent[1], (Seen{WM_SIZE, SIZE_RESTORED, makeLParam(200, 200)}));
  // WM_MOVE reports where the client area starts, not the frame: 100 + 4 and 100 + 23.
  EXPECT_EQ(gSent[2], (Seen{WM_MOVE, 0, makeLParam(104, 123)}));

  gSent.clear();
  layer.setFocus(framed);
  EXPECT_EQ(gSent.size(), 4u);
  EXPECT_EQ(gSent[0].message, WM_ACTIVATE);  // the first window loses activation
  EXPECT_EQ(gSent[0].wParam, WA_INACTIVE);
  EXPECT_EQ(gSent[1].message, WM_ACTIVATE);
  // Each focus message names the other window: the loser is told who gets the focus, the winner
  // who had it.
  EXPECT_EQ(gSent[2], (Seen{WM_KILLFOCUS, reinterpret_cast<uintptr_t>(framed), 0}));
  EXPECT_EQ(gSent[3], (Seen{WM_SETFOCUS, reinterpret_cast<uintptr_t>(window), 0}));

  EXPECT_EQ(layer.createWindowEx(0, u"Missing", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Makes creation fail even though the class is registered, so this null has a different cause
  // from the one above.
  layer.failCreate = true;
  EXPECT_EQ(layer.createWindowEx(0, u"Test", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  WindowClass again;
  again.proc = recordingProc;
  again.className = u"TEST";
  EXPECT_EQ(layer.registerClass(again), 0) << "registered already";
}

TEST_F(WindowLayerTest, CursorConfinementAndPosition) {
  layer.showWindow(window, SW_SHOWNORMAL);
  layer.setCursorPos(5, 5);
  // Exactly the client area of the fixture's window. The right and bottom edges lie outside it, so
  // the cursor stops at 309 and 219.
  const Rect area{10, 20, 310, 220};
  layer.clipCursor(&area);
  Point p;
  layer.getCursorPos(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20) << "confining moves the cursor inside";
  layer.setCursorPos(1000, 1000);
  layer.getCursorPos(&p);
  EXPECT_EQ(p.x, 309);
  EXPECT_EQ(p.y, 219);
  Rect clip;
  layer.getClipCursor(&clip);
  EXPECT_EQ(clip, area);
  layer.clipCursor(nullptr);
  layer.getClipCursor(&clip);
  // Without confinement the clip reads back as the whole screen, not as an empty rectangle.
  EXPECT_EQ(clip, layer.screen);
  layer.setCursorPos(1000, 1000);
  layer.getCursorPos(&p);
  EXPECT_EQ(p.x, 1000);
  // The recording backing notes each request as text. This shows that the confinement was handed
  // on to the backing and not just kept in the layer.
  EXPECT_NE(std::find(layer.calls.begin(), layer.calls.end(), "clip 10 20 310 220"), layer.calls.end());
  EXPECT_NE(std::find(layer.calls.begin(), layer.calls.end(), "clip none"), layer.calls.end());
  // Moving the cursor is a mouse move in the window under it.
  drain();
  layer.setCursorPos(110, 70);
  // Screen (110, 70) less the client origin (10, 20) is (100, 50).
  EXPECT_EQ(drain(), (std::vector<Seen>{{WM_MOUSEMOVE, 0, makeLParam(100, 50)}}));
}

TEST_F(WindowLayerTest, DeviceArrivalsReachRegisteredWindowsOnly) {
  DevBroadcastDeviceInterface filter;
  filter.classGuid = kHidClassGuid;
  DevBroadcastDeviceInterface wrongType = filter;
  wrongType.deviceType = 2;
  // A filter of another device type, or none at all, is refused with a null handle.
  EXPECT_EQ(layer.registerDeviceNotification(window, &wrongType, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  EXPECT_EQ(layer.registerDeviceNotification(window, nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
  const WindowHandle other =
      layer.createWindowEx(0, u"Plain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DevBroadcastDeviceInterface otherClass;
  otherClass.classGuid = Uuid{1, 2, 3, {}};
  // Any class may be registered, but its window hears only of devices of that class.
  ASSERT_TRUE(layer.registerDeviceNotification(other, &otherClass, DEVICE_NOTIFY_WINDOW_HANDLE));
  gSent.clear();
  SDL_Event e{};
  e.type = SDL_JOYDEVICEADDED;
  // A device event belongs to no window, so none is passed; the registrations decide who receives
  // it.
  translateSdlEvent(layer, nullptr, e);
  EXPECT_TRUE(gSent.empty()) << "nobody asked for this class";

  const NotificationHandle n = layer.registerDeviceNotification(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_TRUE(n);
  // Static because the procedure below must convert to a plain function pointer, so its lambda
  // cannot capture anything. It copies the fields out during the call instead of keeping the
  // pointer.
  static Uuid seenClass;
  static uint32_t seenType = 0;
  WindowClass c;
  c.className = u"Devices";
  c.proc = [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message == WM_DEVICECHANGE && lParam) {
      seenType = reinterpret_cast<const DevBroadcastHeader*>(lParam)->deviceType;
      seenClass = reinterpret_cast<const DevBroadcastDeviceInterface*>(lParam)->classGuid;
    }
    return recordingProc(w, message, wParam, lParam);
  };
  layer.registerClass(c);
  const WindowHandle third =
      layer.createWindowEx(0, u"Devices", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  layer.registerDeviceNotification(third, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  gSent.clear();
  translateSdlEvent(layer, nullptr, e);
  // The fixture's window and the third one, which registered for the HID class; the window with
  // the other class is passed over.
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(gSent[0].message, WM_DEVICECHANGE);
  EXPECT_EQ(gSent[0].wParam, DBT_DEVICEARRIVAL);
  EXPECT_EQ(seenType, DBT_DEVTYP_DEVICEINTERFACE);
  EXPECT_TRUE(seenClass == kHidClassGuid);
  gSent.clear();
  e.type = SDL_JOYDEVICEREMOVED;
  EXPECT_TRUE(layer.unregisterDeviceNotification(n));
  // A handle works once; giving it back a second time reports failure.
  EXPECT_FALSE(layer.unregisterDeviceNotification(n));
  translateSdlEvent(layer, nullptr, e);
  ASSERT_EQ(gSent.size(), 1u) << "only the window still registered";
  EXPECT_EQ(gSent[0].wParam, DBT_DEVICEREMOVECOMPLETE);
  // Counts the three registrations that were accepted. The two refused ones are not in it, and
  // giving one back does not shorten it.
  ASSERT_EQ(layer.notificationClasses.size(), 3u);
}

TEST(SdlWindowLayer, CreatesAnOpenGlWindowHiddenAndBorderlessAndTurnsItsEventsIntoMessages) {
  HeadlessSystem system;
  system.install();
  SdlWindowLayer layer;
  // The recording procedure works through the installed layer, so this comes before the window is
  // created.
  installWindowLayer(&layer);
  layer.setEventScript("");
  WindowClass c;
  c.proc = recordingProc;
  c.className = u"SdlTest";
  c.icon = layer.loadIcon(nullptr, kProgramIconId);
  layer.registerClass(c);
  const WindowHandle window =
      layer.createWindowEx(0, u"SdlTest", u"Velmorrow", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window) << SDL_GetError();
  SDL_Window* native = layer.sdlWindow(window);
  ASSERT_TRUE(native);
  const uint32_t flags = SDL_GetWindowFlags(native);
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  EXPECT_STREQ(SDL_GetWindowTitle(native), "Velmorrow");
  gSent.clear();
  layer.showWindow(window, SW_SHOWNORMAL);
  // The flags are read again, since the earlier copy dates from before the window was shown.
  EXPECT_FALSE(SDL_GetWindowFlags(native) & SDL_WINDOW_HIDDEN);
  EXPECT_EQ(gSent.front(), (Seen{WM_SYSCOMMAND, SC_SCREENSAVE, 0})) << "the screen saver asks first";

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // A pushed event carries no window handle; the layer finds the window by this SDL id.
  e.key.windowID = SDL_GetWindowID(native);
  e.key.keysym.scancode = SDL_SCANCODE_G;
  SDL_PushEvent(&e);
  Msg m;
  bool found = false;
  // The key may arrive behind events that showing the window caused, so several rounds are
  // allowed, with a limit so that a lost key fails the test and does not hang it. The paint has to
  // be validated or the inner loop would not end.
  for (int i = 0; i < 20 && !found; ++i) {
    while (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_PAINT) layer.validateRect(m.hwnd);
      if (m.message == WM_KEYDOWN) {
        found = true;
        EXPECT_EQ(m.hwnd, window);
        EXPECT_EQ(m.wParam, 'G');
      }
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(layer.destroyWindow(window));
  // The link from the handle to the SDL window goes with the window, so looking up an old handle
  // gives null.
  EXPECT_EQ(layer.sdlWindow(window), nullptr);
  // The layer is a local object, so it must no longer be the installed one when it goes out of
  // scope.
  installWindowLayer(nullptr);
}

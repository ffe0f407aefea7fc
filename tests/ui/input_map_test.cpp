// The input map: the bind command's parsing and errors, which binding a key
// or button runs, held keys, the wheel, focus and the cursor.
#include "ui/input_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/window/key_table.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/input_seams.h"
#include "ui/screen_manager.h"

namespace {

using namespace ui;
using namespace platform;

// The command handlers append here in the order they run. SetUp clears it, and ran() empties it at
// each check, so a comparison covers just what ran since the one before.
std::vector<std::string> gRan;

// Turns each UTF-16 unit into one char, which keeps ASCII text intact. That is enough for the
// command arguments, which are ASCII here.
std::string narrow(const std::u16string& t) { return std::string(t.begin(), t.end()); }

// With a parameter count of zero the handler logs "say ?" rather than reading p[0], so a lost
// parameter shows up as a wrong entry in the log.
void say(core::ConsoleParam* p, uint32_t n) { gRan.push_back("say " + (n ? narrow(p[0].text) : std::string("?"))); }
void step(core::ConsoleParam* p, uint32_t n) { gRan.push_back("step " + (n ? std::to_string(p[0].intValue) : "?")); }
void pauseCommand(core::ConsoleParam*, uint32_t) { gRan.push_back("pause"); }
void select(core::ConsoleParam* p, uint32_t n) {
  gRan.push_back("selectInventoryItem " + (n ? std::to_string(p[0].intValue) : "?"));
}
// Rebinds its own key while it runs.
void rebind(core::ConsoleParam*, uint32_t) {
  gRan.push_back("rebind");
  // The slot replaced here is the one the running call came from, so its parameters change while
  // the handler is still on the stack.
  gInputMap().bindKey(u"game", u"r", u"say(\"after\")", 0);
}

// A row gives the name, the handler and the parameter types, closed by kConsoleEnd; kConsoleNone
// marks a command without parameters. The types matter to binding: step takes an integer, so
// step("x") is refused as an unknown function.
const core::ConsoleCommand kCommands[] = {
    {u"say", &say, {core::kConsoleString, core::kConsoleEnd}},
    {u"step", &step, {core::kConsoleInteger, core::kConsoleEnd}},
    {u"pause", &pauseCommand, {core::kConsoleNone}},
    {u"selectInventoryItem", &select, {core::kConsoleInteger, core::kConsoleEnd}},
    {u"rebind", &rebind, {core::kConsoleNone}},
};

// Answers the map's questions about the game from plain flags that a test can flip, and records
// the camera nudges and mouse moves the map asks for.
struct GameSeams final : InputSeams {
  bool running = true, client = true, player = true;
  int nudges = 0;
  std::vector<std::pair<int32_t, int32_t>> moves;
  bool gameClientExists() override { return client; }
  bool gameRunning() override { return running; }
  bool playerUnitExists() override { return player; }
  void nudgeCameraCloser() override { ++nudges; }
  void recordMouseMove(int32_t dx, int32_t dy) override { moves.emplace_back(dx, dy); }
};

struct InputMapTest : ui_test::UiFixture {
  GameSeams seams;
  InputMap& map = gInputMap();

  // The command table has to be in place before a test binds anything, because bindKey looks the
  // command up at once and refuses a name it does not find.
  void SetUp() override {
    UiFixture::SetUp();
    core::setConsoleCommandTable(kCommands);
    setInputSeams(&seams);
    gRan.clear();
    // With the screens made but none open, input reaches the bindings.
    gScreenManager().createScreens();
  }
  // The seams are a member of this fixture, so the global pointer to them must be cleared before
  // the fixture is destroyed. The command table is emptied for the same reason of leaving no test
  // state behind.
  void TearDown() override {
    gScreenManager().destroyScreens();
    setInputSeams(nullptr);
    core::setConsoleCommandTable({});
    UiFixture::TearDown();
  }
  bool bind(const char16_t* context, const char16_t* keySpec, const char16_t* command, int32_t held = 0) {
    return map.bindKey(context, keySpec, command, held);
  }
  std::vector<std::u16string> boxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& b : system.boxes) texts.push_back(b.text);
    return texts;
  }
  bool key(uint32_t message, uint32_t vk) { return map.handleInputMessage(nullptr, message, vk, 0, 0); }
  std::vector<std::string> ran() {
    std::vector<std::string> r;
    r.swap(gRan);
    return r;
  }
};

TEST_F(InputMapTest, BindErrorsAreReportedAndChangeNothing) {
  // This binding is the witness: several bad cases below also name the key a, and the key press at
  // the end shows that none of them replaced or removed it.
  ASSERT_TRUE(bind(u"game", u"a", u"say(\"kept\")"));
  system.boxes.clear();
  const std::u16string longName(128, u'q');
  struct Case {
    const char16_t* context;
    const char16_t* keySpec;
    const char16_t* command;
    std::u16string box;
  };
  // The order of the checks shows in the texts. A null or empty context is reported first, then an
  // unknown one, then the key, then the command. "GAME" with a null key gets the key error, so
  // context names match without regard to case. A trailing plus, as in "a+shift+", leaves an empty
  // modifier word, which is unknown.
  const Case cases[] = {
      {nullptr, u"a", u"pause", u"NULL input context"},
      {u"", u"a", u"pause", u"NULL input context"},
      {u"menu", u"a", u"pause", u"Unknown input context <menu>"},
      {u"GAME", nullptr, u"pause", u"Cannot map NULL key to <pause>"},
      {u"game", u"", u"pause", u"Cannot map NULL key to <pause>"},
      {u"game", u"a+meta", u"pause", u"Unknown modifier key in <a+meta>"},
      {u"game", u"a+shift+", u"pause", u"Unknown modifier key in <a+shift+>"},
      {u"game", u"spacebar", u"pause", u"Cannot map unknown key <spacebar>"},
      {u"game", longName.c_str(), u"pause", u"Cannot map unknown key <" + longName + u">"},
      {u"game", u"mouseRButtonUp", u"pause", u"Cannot map unknown key <mouseRButtonUp>"},
      {u"game", u"\u00e9", u"pause", u"Cannot map unknown key <\u00e9>"},
      {u"game", u"a", u"jump", u"Cannot map unknown function <jump>"},
      {u"game", u"a", u"step(\"x\")", u"Cannot map unknown function <step(\"x\")>"},
      {u"game", u"a", u"", u"Cannot map unknown function <>"},
  };
  for (const Case& c : cases) {
    system.boxes.clear();
    EXPECT_FALSE(bind(c.context, c.keySpec, c.command)) << narrow(c.box);
    ASSERT_FALSE(system.boxes.empty()) << narrow(c.box);
    // The last box is compared, so a case may raise others before it.
    EXPECT_EQ(system.boxes.back().text, c.box);
  }
  EXPECT_TRUE(key(WM_KEYDOWN, 'A'));
  EXPECT_EQ(ran(), std::vector<std::string>{"say kept"});
}

TEST_F(InputMapTest, KeyNamesAndModifiersChooseTheRecordAndTheSlot) {
  enum Slot { kPlain, kShift, kCtrl, kAlt };
  struct Case {
    const char16_t* keySpec;
    uint32_t code;
    Slot slot;
  };
  // A keyboard code is twice the virtual key, plus one for the release: W is 87, so its press is
  // 174 and its release 175. Key 255 would end at 511, and the mouse codes follow from 512. When
  // up and down are both given, the later one wins. Of several modifiers one slot is chosen, shift
  // before ctrl before alt, whatever their order in the text.
  const Case cases[] = {
      {u"w+shift+up", 2 * 'W' + 1, kShift},
      {u"W", 2 * 'W', kPlain},
      {u"w+UP+down", 2 * 'W', kPlain},
      {u"+", 2 * 0xBB, kPlain},
      {u"=", 2 * 0xBB, kPlain},
      {u"numeric-delete", 2 * 110, kPlain},
      {u"numeric-arrowleft", 2 * 100, kPlain},
      {u"Numeric-Enter", 2 * 13, kPlain},
      {u"f12", 2 * 123, kPlain},
      {u"rshift", 2 * 16, kPlain},
      {u"a+alt+ctrl+shift", 2 * 'A', kShift},
      {u"a+alt+ctrl", 2 * 'A', kCtrl},
      {u"a+alt", 2 * 'A', kAlt},
      {u"a+shiftx", 2 * 'A', kShift},  // parsing stops after the modifier word
      {u"mouseLButtonDown", 512, kPlain},
      {u"mouseRButton+up", 515, kPlain},
      {u"mouseXButton2Dbl+ctrl", 526, kCtrl},
      {u"mouseWheelBack", 528, kPlain},
  };
  for (const Case& c : cases) {
    // Starts a case with an empty map, so that a slot filled by an earlier case cannot pass for
    // this one. The assignment is made in place, which keeps the fixture's map reference valid.
    gInputMap() = InputMap();
    ASSERT_TRUE(bind(u"editor", c.keySpec, u"step(7)")) << narrow(c.keySpec);
    const InputBinding& b = map.binding(kEditorContext, c.code);
    const BindingSlot* slots[] = {&b.plain, &b.shift, &b.ctrl, &b.alt};
    // Looks at the four slots in the order of the Slot enum. The chosen one must hold step with
    // the integer 7, and the other three must stay empty.
    for (int s = 0; s < 4; ++s) {
      const BindingSlot& slot = *slots[s];
      if (s == c.slot) {
        EXPECT_EQ(slot.handler, &step) << narrow(c.keySpec);
        ASSERT_EQ(slot.count, 1) << narrow(c.keySpec);
        ASSERT_EQ(slot.params.size(), 1u);
        EXPECT_EQ(slot.params[0].intValue, 7);
      } else {
        EXPECT_EQ(slot.handler, nullptr) << narrow(c.keySpec) << " slot " << s;
      }
    }
  }
}

TEST_F(InputMapTest, RebindingReplacesParametersAndHeldIsKept) {
  ASSERT_TRUE(bind(u"game", u"k", u"say(\"one\")", 1));
  // Uses a command without parameters on purpose: the "one" left by the first binding has to go,
  // or pause would be stored with a stale parameter. The held flag belongs to the whole record,
  // not to the slot, which is why it is checked apart.
  ASSERT_TRUE(bind(u"game", u"k", u"pause", 0));
  const InputBinding& b = map.binding(kGameContext, 2 * 'K');
  EXPECT_EQ(b.held, 1) << "a later binding without held does not clear it";
  EXPECT_EQ(b.plain.handler, &pauseCommand);
  EXPECT_EQ(b.plain.count, 0);
  EXPECT_TRUE(b.plain.params.empty());
}

TEST_F(InputMapTest, KeysRunTheCurrentContextBeforeRoot) {
  ASSERT_TRUE(bind(u"game", u"g", u"say(\"game\")"));
  ASSERT_TRUE(bind(u"root", u"g", u"say(\"root\")"));
  ASSERT_TRUE(bind(u"editor", u"e", u"say(\"editor\")"));
  ASSERT_TRUE(bind(u"root", u"g+ctrl", u"say(\"root ctrl\")"));
  // Fills just the shift slot of W's release record. The press of W and the release without shift
  // therefore find nothing to run.
  ASSERT_TRUE(bind(u"game", u"w+shift+up", u"say(\"shift up\")"));

  EXPECT_TRUE(key(WM_KEYDOWN, 'G'));
  EXPECT_FALSE(key(WM_KEYDOWN, 'E')) << "the editor context is not current";
  EXPECT_FALSE(key(WM_KEYDOWN, 'W'));
  EXPECT_FALSE(key(WM_KEYUP, 'W')) << "without shift the shift slot does not run";
  EXPECT_EQ(ran(), std::vector<std::string>{"say game"});

  // The map learns the modifier state from the key messages themselves, so shift must be sent down
  // before W is released and stay down until after it.
  key(WM_KEYDOWN, VK_SHIFT);
  EXPECT_TRUE(map.shiftDown);
  EXPECT_TRUE(key(WM_KEYUP, 'W'));
  EXPECT_TRUE(key(WM_KEYUP, VK_SHIFT));
  EXPECT_FALSE(map.shiftDown);
  key(WM_KEYDOWN, VK_CONTROL);
  EXPECT_TRUE(key(WM_KEYDOWN, 'G')) << "game has no ctrl slot: its plain one runs first";
  // Context 1 is the editor, as the E binding now runs. It has nothing on G, so the search goes on
  // to root with ctrl still down, and there the ctrl slot is taken before the plain one.
  map.currentContext = 1;
  EXPECT_TRUE(key(WM_KEYDOWN, 'G'));
  EXPECT_TRUE(key(WM_KEYDOWN, 'E'));
  map.currentContext = 7;  // an unknown context: only root
  key(WM_KEYUP, VK_CONTROL);
  EXPECT_TRUE(key(WM_KEYDOWN, 'G'));
  EXPECT_EQ(ran(), (std::vector<std::string>{"say shift up", "say game", "say root ctrl", "say editor", "say root"}));
}

TEST_F(InputMapTest, HeldBindingsRunEachPollNotOnMessages) {
  // H is held in the game context but plain in root, while J is held in both. A message skips a
  // held record and goes on to the next context, so pressing H logs "say root" and pressing J does
  // nothing.
  ASSERT_TRUE(bind(u"game", u"h", u"say(\"held\")", 1));
  ASSERT_TRUE(bind(u"root", u"h", u"say(\"root\")"));
  ASSERT_TRUE(bind(u"game", u"j", u"say(\"held j\")", 1));
  ASSERT_TRUE(bind(u"root", u"j", u"say(\"root held j\")", 1));
  // Polling depends on the focus flag; the end of the test clears it and expects silence.
  map.setInputFocus(true);
  // The presses to be polled go in through the window layer, which needs a window to send them to.
  // The key() helper calls the map directly instead.
  WindowClass wc;
  wc.className = u"Keys";
  wc.proc = [](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) { return win().defWindowProc(w, m, wp, lp); };
  windows.registerClass(wc);
  const WindowHandle window =
      windows.createWindowEx(0, u"Keys", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const KeyTranslation h{0, 'H', 0x23, false};

  EXPECT_TRUE(key(WM_KEYDOWN, 'H')) << "the press reaches root's plain binding";
  EXPECT_FALSE(key(WM_KEYDOWN, 'J')) << "both held: no message runs them";
  EXPECT_EQ(ran(), std::vector<std::string>{"say root"});

  windows.inputKey(window, h, true, false);
  // Two polls with the key down run the command twice; the third poll, after the release, adds
  // nothing.
  map.pollHeldKeys();
  map.pollHeldKeys();
  windows.inputKey(window, h, false, false);
  map.pollHeldKeys();
  EXPECT_EQ(ran(), (std::vector<std::string>{"say held", "say held"}));
  // A tap between two polls runs the held binding once.
  windows.inputKey(window, h, true, false);
  windows.inputKey(window, h, false, false);
  // The key is already up again here, yet the first poll still runs the command for the press in
  // between. The second poll finds that press used up.
  map.pollHeldKeys();
  map.pollHeldKeys();
  EXPECT_EQ(ran(), std::vector<std::string>{"say held"});
  // Five polls have run by now, three of which ran the held command. The check sets a lower bound
  // and not an exact count.
  EXPECT_GE(seams.nudges, 3);

  map.setInputFocus(false);
  windows.inputKey(window, h, true, false);
  map.pollHeldKeys();
  EXPECT_TRUE(ran().empty()) << "nothing without focus";
}

TEST_F(InputMapTest, ABindingThatRebindsItsKeyRunsWithItsOwnParameters) {
  // The first press logs "rebind" and swaps the binding while it runs. The second press finds say
  // in the same slot, with "after" as its parameter.
  ASSERT_TRUE(bind(u"game", u"r", u"rebind"));
  EXPECT_TRUE(key(WM_KEYDOWN, 'R'));
  EXPECT_TRUE(key(WM_KEYDOWN, 'R'));
  EXPECT_EQ(ran(), (std::vector<std::string>{"rebind", "say after"}));
}

TEST_F(InputMapTest, MouseButtonsUseTheMessagesModifierBits) {
  ASSERT_TRUE(bind(u"game", u"mouseLButtonDown", u"say(\"plain\")"));
  ASSERT_TRUE(bind(u"game", u"mouseLButtonDown+shift", u"say(\"shift\")"));
  ASSERT_TRUE(bind(u"root", u"mouseLButtonDown+ctrl", u"say(\"ctrl\")"));
  ASSERT_TRUE(bind(u"root", u"mouseXButton1", u"say(\"x1\")"));
  map.shiftDown = true;  // the key state does not count for the mouse
  EXPECT_TRUE(map.handleInputMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0));
  map.shiftDown = false;
  // For mouse messages the modifiers come from the bits in wParam: MK_SHIFT here picks the shift
  // slot although shiftDown is false.
  EXPECT_TRUE(map.handleInputMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0, 0));
  EXPECT_TRUE(map.handleInputMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 0, 0))
      << "game has a plain slot: it runs before root's ctrl slot";
  // The high word of wParam tells which X button it is. XBUTTON1 is 1 and matches the binding; 3
  // names no button and is turned down.
  EXPECT_TRUE(map.handleInputMessage(nullptr, WM_XBUTTONDOWN, XBUTTON1 << 16, 0, 0));
  EXPECT_FALSE(map.handleInputMessage(nullptr, WM_XBUTTONDOWN, 3u << 16, 0, 0)) << "no such button";
  EXPECT_FALSE(map.handleInputMessage(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, 0, 0));
  EXPECT_EQ(ran(), (std::vector<std::string>{"say plain", "say shift", "say plain", "say x1"}));
}

TEST_F(InputMapTest, WheelStepsTheCameraWithCtrlAndSelectsItemsWithout) {
  struct Case {
    const char* name;
    bool running, player, ctrl, frontEnd;
    int32_t distance, delta;
    int32_t distanceAfter;
    std::vector<std::string> ran;
  };
  // With ctrl the sign of the delta decides, not its size: -120 takes the distance from 10 to 11,
  // while 240 and 60 both take it to 9. The distance stops at 1. Without ctrl the delta goes
  // unchanged to selectInventoryItem. A stopped game, a missing player with ctrl, or an open front
  // end leaves both alone.
  const Case cases[] = {
      {"back with ctrl", true, true, true, false, 10, -120, 11, {}},
      {"forward with ctrl", true, true, true, false, 10, 240, 9, {}},
      {"a part turn is forward", true, true, true, false, 10, 60, 9, {}},
      {"never below 1", true, true, true, false, 1, 120, 1, {}},
      {"ctrl without a player", true, false, true, false, 10, -120, 10, {}},
      {"without ctrl the raw delta", true, true, false, false, 10, -37, 10, {"selectInventoryItem -37"}},
      {"not running", false, true, false, false, 10, 120, 10, {}},
      {"front end open", true, true, true, true, 10, -120, 10, {}},
  };
  for (const Case& c : cases) {
    seams.running = c.running;
    seams.player = c.player;
    map.ctrlDown = c.ctrl;
    core::gConfig().setConfigInt(cfg::kDebugCameraDistance, c.distance);
    if (c.frontEnd) gScreenManager().pushScreen(0);
    // The wheel delta travels in the high word. Going through uint16_t first keeps the sign from
    // spreading: -120 becomes 0xFF88 and wParam 0xFF880000.
    const uintptr_t wParam = static_cast<uint32_t>(static_cast<uint16_t>(c.delta)) << 16;
    // The message is reported as not handled in all these cases, even when it moved the camera or
    // ran a command.
    EXPECT_FALSE(map.handleInputMessage(nullptr, WM_MOUSEWHEEL, wParam, 0, 0)) << c.name;
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kDebugCameraDistance), c.distanceAfter) << c.name;
    EXPECT_EQ(ran(), c.ran) << c.name;
    // Closes the front end again, since an open one would block a case that came after it.
    if (c.frontEnd) gScreenManager().popScreen(0, true);
  }
}

TEST_F(InputMapTest, PauseKeysRunPauseOnlyInAGame) {
  // This test binds nothing, so the two pause keys reach the pause command without a binding. Four
  // presses are handled in all, but just the first two run the command: the third has no game
  // client and the fourth has the main menu open.
  EXPECT_TRUE(key(WM_KEYDOWN, VK_PAUSE));
  EXPECT_TRUE(key(WM_KEYDOWN, VK_SCROLL));
  seams.client = false;
  EXPECT_TRUE(key(WM_KEYDOWN, VK_PAUSE)) << "handled without a game";
  seams.client = true;
  gScreenManager().pushScreen(0);
  EXPECT_TRUE(key(WM_KEYDOWN, VK_PAUSE)) << "handled under the main menu";
  EXPECT_EQ(ran(), (std::vector<std::string>{"pause", "pause"}));
}

TEST_F(InputMapTest, MouseLookMeasuresMovesFromTheLastPosition) {
  map.setInputFocus(true);
  // A known start makes the first move measurable: 520 - 512 is 8 and 380 - 384 is -4. The second
  // move repeats the position, so it is recorded as 0, 0 but does not nudge the camera.
  map.lastMouse[0] = 512;
  map.lastMouse[1] = 384;
  const auto move = [&](int32_t x, int32_t y) {
    // Packs the position as the message carries it, x in the low word and y in the high word.
    return map.handleInputMessage(nullptr, WM_MOUSEMOVE, 0, (y << 16) | x, 0);
  };
  EXPECT_FALSE(move(520, 380));
  EXPECT_FALSE(move(520, 380));
  map.mouseLookAllowed = false;
  EXPECT_FALSE(move(0, 0));
  EXPECT_EQ(seams.moves, (std::vector<std::pair<int32_t, int32_t>>{{8, -4}, {0, 0}}));
  EXPECT_EQ(seams.nudges, 1) << "only the move that moved";
  map.setInputFocus(false);
  map.mouseLookAllowed = true;
  EXPECT_FALSE(move(600, 600));
  EXPECT_EQ(seams.moves.size(), 2u) << "nothing without focus";
}

TEST_F(InputMapTest, FocusLossForgetsModifiersAndEdgesNeedFocus) {
  key(WM_KEYDOWN, VK_SHIFT);
  key(WM_KEYDOWN, VK_CONTROL);
  map.setInputFocus(false);
  EXPECT_FALSE(map.shiftDown);
  EXPECT_FALSE(map.ctrlDown);

  core::gConfig().setConfigInt(cfg::kWindow, 0);
  struct Case {
    bool focus;
    int32_t x;
    bool left, right;
  };
  // The screen is 1024 wide here. The left edge counts at x 0 and 1, the right edge at 1023 but
  // not at 1022, and without focus neither side counts.
  const Case cases[] = {{true, 0, true, false},     {true, 1, true, false},    {true, 2, false, false},
                        {true, 1022, false, false}, {true, 1023, false, true}, {false, 0, false, false},
                        {false, 1023, false, false}};
  for (const Case& c : cases) {
    map.setInputFocus(c.focus);
    windows.setCursorPos(c.x, 300);
    // Both flags start as true, so the call must write false itself for the middle and unfocused
    // cases to pass.
    bool left = true, right = true;
    map.cursorAtScreenEdge(&left, &right);
    EXPECT_EQ(left, c.left) << c.x << c.focus;
    EXPECT_EQ(right, c.right) << c.x << c.focus;
  }
  // The configuration is shared by the whole program, so the changed setting is put back for later
  // tests.
  core::gConfig().resetConfigToDefault(cfg::kWindow);
}

TEST_F(InputMapTest, ClearingFreesEveryBinding) {
  // Binds with held set, so that the checks after clearing cover the record's flag as well as its
  // slot.
  ASSERT_TRUE(bind(u"root", u"c", u"say(\"x\")", 1));
  clearInputBindings();
  EXPECT_EQ(map.binding(kRootContext, 2 * 'C').plain.handler, nullptr);
  EXPECT_EQ(map.binding(kRootContext, 2 * 'C').held, 0);
  EXPECT_TRUE(initInput());
}

}  // namespace

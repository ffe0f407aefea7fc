// The main window procedure, message by message: its result, the calls it
// makes, and whether the message went on to the default procedure.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/console.h"
#include "platform/gdi/gdi_layer.h"
#include "render/d3d9_renderer.h"
#include "tests/app/app_world.h"
#include "ui/private_messages.h"
#include "ui/screen.h"

using namespace platform;
using app_test::AppWorld;

namespace {

// Calls the main window procedure directly in a headless world and checks everything that comes
// out of it. The first test runs a table: the Setup bits of a row say which globals to build, and
// the result, recorded calls, default-handled messages, posted messages and settings are then
// compared with that row. The other two tests cover the painted start-up text and the creation of
// the window. Much of the state involved is global, so each row and test starts with a new
// AppWorld. The bits can be combined, but kActive and kRunning have an effect only together with
// kClient.
enum Setup : uint32_t {
  kClient = 1,          // the game client exists
  kActive = 2,          // ... and the loop has started
  kRenderer = 4,        // the renderer exists
  kNoExitPrompt = 8,    // ExitPrompt 0
  kFirstPerson = 16,    // 3rdPersonCamera 0: mouse look
  kCursorVisible = 32,  // an open screen shows the cursor
  kAnswerNo = 64,       // the question is answered no
  kRunning = 128,       // the game is not paused
  kInputHandled = 256,  // the input map handles input messages
};

// Rows are filled by position, so a new field belongs at the end, with a default. The calls and
// defaults lists are compared whole and in order: an empty list means nothing may be recorded, not
// that it goes unchecked. An empty quitCode likewise demands that no quit is posted and that the
// window survives.
struct Case {
  const char* name;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  uint32_t setup;
  intptr_t result;
  std::vector<std::string> calls;
  std::vector<uint32_t> defaults;              // messages that reached the default procedure
  std::optional<int> quitCode = std::nullopt;  // posted quit, when expected
  int paused = -1;                             // the game client's flag afterwards, -1 unchecked
};

// Table rows carry the addresses of these objects as lParam, so they must live as long as the
// table does. The test fills in only the field that matters for each.
DevBroadcastDeviceInterface gHid, gOtherClass, gVolume;
// Names the device interface type but gives a size of 8, too small to hold a class GUID. Its row
// expects no notice, so the size has to be looked at before the GUID is read.
DevBroadcastHeader gShort{8, DBT_DEVTYP_DEVICEINTERFACE, 0};

intptr_t broadcast(const void* b) { return reinterpret_cast<intptr_t>(b); }

// A command for the bindings of kInputHandled.
const core::ConsoleCommand kNoOp[] = {{u"noOp", [](core::ConsoleParam*, uint32_t) {}, {core::kConsoleNone}}};

}  // namespace

TEST(MainWindowProc, EveryMessageOfTheTable) {
  gHid.classGuid = kHidClassGuid;
  gOtherClass.classGuid = Uuid{0x12345678u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  gVolume.deviceType = 2;
  const uint32_t play = kClient | kActive;
  // An expected input entry is this prefix, the message number in hex, then wParam in decimal. The
  // wheel row passes 120 << 16, which is recorded as 7864320.
  const std::string input = "handleInputMessage ";
  // The defaults also list messages that arrive while the call is still running. The minimise
  // command goes to the default procedure, which sends size, activation and focus messages back
  // through the window procedure, hence four entries and two calls. Closing before the loop lists
  // only the two destroy messages, as WM_CLOSE itself is not passed on. The answer to Exit? comes
  // back as kMsgQuestionAnswer, so it appears in the rows that ask.
  const Case cases[] = {
      {"move before the client", WM_MOVE, 0, makeLParam(5, 5), 0, 0, {}, {WM_MOVE}},
      {"move", WM_MOVE, 0, makeLParam(5, 5), kClient, 0, {"updateCursorCentre"}, {WM_MOVE}},
      {"minimise pauses",
       WM_SIZE,
       SIZE_MINIMIZED,
       0,
       kClient | kRunning,
       0,
       {"updateCursorCentre"},
       {WM_SIZE},
       std::nullopt,
       1},
      {"restore resumes",
       WM_SIZE,
       SIZE_RESTORED,
       makeLParam(100, 100),
       kClient,
       0,
       {"updateCursorCentre"},
       {WM_SIZE},
       std::nullopt,
       0},
      {"maximise leaves the pause",
       WM_SIZE,
       SIZE_MAXIMIZED,
       0,
       kClient,
       0,
       {"updateCursorCentre"},
       {WM_SIZE},
       std::nullopt,
       1},
      {"size before the client", WM_SIZE, SIZE_MINIMIZED, 0, 0, 0, {}, {WM_SIZE}},
      {"deactivation", WM_ACTIVATE, WA_INACTIVE, 0, play, 0, {}, {WM_ACTIVATE}},
      {"activation in mouse look",
       WM_ACTIVATE,
       WA_ACTIVE,
       0,
       play | kFirstPerson,
       0,
       {"centreCursor", "applyCursor", "refreshCursorMode -1", "centreCursor", "applyCursor"},
       {WM_ACTIVATE}},
      {"click activation, third person",
       WM_ACTIVATE,
       WA_CLICKACTIVE,
       0,
       play,
       0,
       {"refreshCursorMode -1"},
       {WM_ACTIVATE}},
      {"activation with the cursor shown",
       WM_ACTIVATE,
       WA_ACTIVE,
       0,
       play | kFirstPerson | kCursorVisible,
       0,
       {"refreshCursorMode -1"},
       {WM_ACTIVATE}},
      {"focus",
       WM_SETFOCUS,
       0,
       0,
       kFirstPerson,
       0,
       {"setInputFocus 1", "centreCursor", "applyCursor", "refreshCursorMode -1", "centreCursor", "applyCursor"},
       {WM_SETFOCUS}},
      {"focus, third person", WM_SETFOCUS, 0, 0, 0, 0, {"setInputFocus 1", "refreshCursorMode -1"}, {WM_SETFOCUS}},
      {"focus lost", WM_KILLFOCUS, 0, 0, play, 0, {"setInputFocus 0"}, {WM_KILLFOCUS}},
      {"paint before the client", WM_PAINT, 0, 0, 0, 0, {}, {WM_PAINT}},
      {"paint during play", WM_PAINT, 0, 0, play, 0, {}, {WM_PAINT}},
      {"close before the client", WM_CLOSE, 0, 0, 0, 0, {}, {WM_DESTROY, WM_NCDESTROY}, 0},
      {"close before the loop", WM_CLOSE, 0, 0, kClient, 0, {}, {WM_DESTROY, WM_NCDESTROY}, 0},
      {"close during play opens the exit screen", WM_CLOSE, 0, 0, play, 0, {"pushScreen 31"}, {}},
      {"cursor", WM_SETCURSOR, 0, makeLParam(HTCLIENT, WM_MOUSEMOVE), play, 0, {"applyCursor"}, {}},
      // Before the interface exists the screens take every key, character and click.
      {"key", WM_KEYDOWN, 'A', 0x001E0001, play, 0, {input + "0x100 65"}, {}},
      {"key handled", WM_KEYUP, 'A', 0, play | kInputHandled, 0, {input + "0x101 65"}, {}},
      {"character", WM_CHAR, 'a', 1, play, 0, {input + "0x102 97"}, {}},
      {"system key", WM_SYSKEYDOWN, VK_MENU, 0x20380001, play, 0, {input + "0x104 18"}, {WM_SYSKEYDOWN}},
      {"system key up", WM_SYSKEYUP, 'X', 0, play, 0, {input + "0x105 88"}, {WM_SYSKEYUP}},
      {"button", WM_LBUTTONDOWN, MK_LBUTTON, 0, play, 0, {input + "0x201 1"}, {}},
      {"double click handled", WM_RBUTTONDBLCLK, MK_RBUTTON, 0, play | kInputHandled, 0, {input + "0x206 2"}, {}},
      {"wheel", WM_MOUSEWHEEL, 120u << 16, 0, play, 0, {input + "0x20A 7864320"}, {WM_MOUSEWHEEL}},
      {"x button", WM_XBUTTONDBLCLK, XBUTTON1 << 16, 0, play, 0, {input + "0x20D 65536"}, {}},
      {"mouse move", WM_MOUSEMOVE, 0, 0, play, 0, {input + "0x200 0"}, {}},
      {"Alt+Enter",
       WM_COMMAND,
       makeWParam(kCommandToggleFullScreen, 1),
       0,
       play | kRenderer,
       0,
       {"recreateDevice 0"},
       {}},
      {"Alt+Enter without a renderer", WM_COMMAND, makeWParam(kCommandToggleFullScreen, 1), 0, play, 0, {}, {}},
      {"Alt+Enter without a client", WM_COMMAND, makeWParam(kCommandToggleFullScreen, 1), 0, kRenderer, 0, {}, {}},
      {"Alt+F4 asks, yes closes",
       WM_COMMAND,
       makeWParam(kCommandExit, 1),
       0,
       play,
       0,
       {"showWindowQuestionDialog Exit?", "pushScreen 31"},
       {ui::kMsgQuestionAnswer}},
      {"Alt+F4 asks, no goes on",
       WM_COMMAND,
       makeWParam(kCommandExit, 1),
       0,
       play | kAnswerNo,
       0,
       {"showWindowQuestionDialog Exit?"},
       {ui::kMsgQuestionAnswer}},
      {"Alt+F4 without the prompt",
       WM_COMMAND,
       makeWParam(kCommandExit, 1),
       0,
       play | kNoExitPrompt,
       0,
       {"pushScreen 31"},
       {}},
      {"another command", WM_COMMAND, 40001, 0, play, 0, {}, {WM_COMMAND}},
      {"size command refused", WM_SYSCOMMAND, SC_SIZE, 0, play, 1, {}, {}},
      {"move command refused", WM_SYSCOMMAND, SC_MOVE, 0, play, 1, {}, {}},
      {"maximise refused", WM_SYSCOMMAND, SC_MAXIMIZE, 0, play, 1, {}, {}},
      {"window menu refused", WM_SYSCOMMAND, SC_KEYMENU, 0, play, 1, {}, {}},
      {"screen saver refused", WM_SYSCOMMAND, SC_SCREENSAVE, 0, play, 1, {}, {}},
      {"monitor power refused", WM_SYSCOMMAND, SC_MONITORPOWER, 0, play, 1, {}, {}},
      {"size with extra bits goes on", WM_SYSCOMMAND, SC_SIZE | 1, 0, play, 0, {}, {WM_SYSCOMMAND}},
      {"minimise command goes on",
       WM_SYSCOMMAND,
       SC_MINIMIZE,
       0,
       play,
       0,
       {"updateCursorCentre", "setInputFocus 0"},
       {WM_SYSCOMMAND, WM_SIZE, WM_ACTIVATE, WM_KILLFOCUS}},
      {"suspend refused", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, play, BROADCAST_QUERY_DENY, {}, {}},
      {"resume", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, play, 1, {}, {}},
      {"other power event", WM_POWERBROADCAST, 4, 0, play, 1, {}, {WM_POWERBROADCAST}},
      {"joystick arrives",
       WM_DEVICECHANGE,
       DBT_DEVICEARRIVAL,
       broadcast(&gHid),
       play,
       1,
       {"addNotice JOYSTICK DETECTED"},
       {}},
      {"other device class", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, broadcast(&gOtherClass), play, 1, {}, {}},
      {"other device type", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, broadcast(&gVolume), play, 1, {}, {}},
      {"short broadcast", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, broadcast(&gShort), play, 1, {}, {}},
      {"arrival without a broadcast", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, play, 1, {}, {WM_DEVICECHANGE}},
      {"removal", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, broadcast(&gHid), play, 1, {}, {}},
      {"other device event", WM_DEVICECHANGE, 0x0007, 0, play, 1, {}, {WM_DEVICECHANGE}},
      {"yes to Exit?", ui::kMsgQuestionAnswer, 1, 1, play, 0, {"pushScreen 31"}, {ui::kMsgQuestionAnswer}},
      {"no to Exit?", ui::kMsgQuestionAnswer, 1, -1, play, 0, {}, {ui::kMsgQuestionAnswer}},
      {"yes to another question", ui::kMsgQuestionAnswer, 2, 1, play, 0, {}, {ui::kMsgQuestionAnswer}},
      {"end program", ui::kMsgEndProgram, 0, 0, play, 0, {}, {WM_DESTROY, WM_NCDESTROY}, 0},
      {"unknown message", WM_USER + 7, 1, 2, play, 0, {}, {WM_USER + 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so that no window, recorded call or queued answer carries over
    // from the row before.
    AppWorld world;
    app_test::RecordingRenderer renderer;
    // A failed ASSERT ends the whole test, not just this row, because everything below needs the
    // window handle.
    ASSERT_TRUE(app::createMainWindow());  // before the client, as at start-up
    const WindowHandle main = core::gMainWindow;
    if (c.setup & kRenderer) render::gRenderer = &renderer;
    if (c.setup & kClient) app::gGameClient = new app::GameClient();
    // Play means both active 1 and inStartup 0. With kClient alone the client stays in its
    // start-up state, which the row that closes before the loop depends on. The pointer test keeps
    // kActive without kClient from dereferencing null.
    if ((c.setup & kActive) && app::gGameClient) app::gGameClient->active = 1;
    if ((c.setup & kActive) && app::gGameClient) app::gGameClient->inStartup = 0;
    // A new client is paused, as the maximise row shows by expecting 1 without this bit. The
    // minimise row needs a running game first, or finding it paused would prove nothing.
    if ((c.setup & kRunning) && app::gGameClient) app::gGameClient->setPaused(false);
    // Rows without this bit rely on the default setting, under which Alt+F4 asks first.
    if (c.setup & kNoExitPrompt) core::gConfig().setConfigInt(cfg::kExitPrompt, 0);
    if (c.setup & kFirstPerson) core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
    if (c.setup & kCursorVisible) {
      // A screen that shows the cursor and stops mouse look, as the options do.
      auto& screens = ui::gScreenManager();
      // The screens must exist before one can be looked up by its id and changed.
      screens.createScreens();
      screens.screenById(2)->mouseLookPassThrough = 0;
      screens.pushScreen(2);
    }
    // Set in both directions and after the push, so the flag matches the row's bit whatever
    // happened before.
    ui::gScreenManager().setCursorVisible((c.setup & kCursorVisible) != 0);
    if (c.setup & kInputHandled) {
      // The table comes first because the bindings below refer to its command by name. Two rows
      // use this bit, the release of A and the right double click, and each has its own binding.
      core::setConsoleCommandTable(kNoOp);
      ASSERT_TRUE(ui::gInputMap().bindKey(u"game", u"A+up", u"noOp", 0));
      ASSERT_TRUE(ui::gInputMap().bindKey(u"game", u"mouseRButtonDbl", u"noOp", 0));
    }
    // Queued before the call, since the question is asked and answered inside it. With nothing
    // queued the rows expect a yes.
    if (c.setup & kAnswerNo) world.system.boxAnswers.push_back(IDNO);
    // The minimise row depends on this: only a window that has the focus can lose it.
    world.windows.showWindow(main, SW_SHOWNORMAL);  // active, with the focus
    Msg drop;
    // Takes at most one message: if it is a paint, the window is validated and the loop ends.
    while (world.windows.peekMessage(&drop, nullptr, 0, 0, PM_REMOVE) && drop.message == WM_PAINT) {
      world.windows.validateRect(main);
      break;
    }
    // The set-up steps above can leave entries here too, such as the pushed screen. Clearing comes
    // last so that only the effects of the call under test are compared.
    world.trace.clear();
    world.windows.defaultHandled.clear();
    // Read before the call, so that the toggle can be checked from either starting value.
    const int windowKey = core::gConfig().getConfigInt(cfg::kWindow);

    // Called directly rather than through the queue: sent messages are finished when it returns,
    // while posted ones wait for the loop below.
    const intptr_t result = app::mainWindowProc(main, c.message, c.wParam, c.lParam);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(world.trace, c.calls);
    EXPECT_EQ(world.windows.defaultHandled, c.defaults);
    Msg m;
    std::vector<uint32_t> posted;
    std::optional<int> quit;
    while (world.windows.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The exit code travels in wParam. Going through the signed type first keeps a negative
        // code negative.
        quit = static_cast<int>(static_cast<intptr_t>(m.wParam));
      } else if (m.message == WM_PAINT) {
        // A paint is reported again by each peek until the window is validated, so without this
        // the loop would not end.
        world.windows.validateRect(m.hwnd);
      } else if (m.message != WM_MOUSEMOVE) {  // centring the cursor moves it
        posted.push_back(m.message);
      }
    }
    EXPECT_EQ(quit, c.quitCode);
    EXPECT_EQ(world.windows.isWindow(main), !c.quitCode.has_value()) << "destroyed exactly when quitting";
    // The exit screen ends the program by posting its message, choosing nothing.
    const bool exitScreen = std::find(c.calls.begin(), c.calls.end(), "pushScreen 31") != c.calls.end();
    // The row's own expected calls decide this: a row with pushScreen 31 must leave exactly one
    // kMsgEndProgram in the queue, and other rows must leave nothing. Closing during play
    // therefore does not destroy the window within the call; the end program row shows what the
    // posted message does later.
    EXPECT_EQ(posted, exitScreen ? std::vector<uint32_t>{ui::kMsgEndProgram} : std::vector<uint32_t>{});
    EXPECT_EQ(core::ExitAction, 2);
    if (c.paused >= 0) {
      // The client is dereferenced without a test, so a row that sets paused must also set
      // kClient.
      EXPECT_EQ(app::gGameClient->paused, c.paused);
    }
    const bool toggled = std::find(c.calls.begin(), c.calls.end(), "recreateDevice 0") != c.calls.end();
    // The setting flips between 0 and 1 exactly when the device is recreated: 1 - 0 gives 1, and 1
    // - 1 gives 0. Without a renderer or a client it must stay unchanged.
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kWindow), toggled ? 1 - windowKey : windowKey);
    const bool asked = std::find(c.calls.begin(), c.calls.end(), "showWindowQuestionDialog Exit?") != c.calls.end();
    // An ASSERT, because the first box is indexed next and must exist.
    ASSERT_EQ(world.system.boxes.size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(world.system.boxes[0].text, u"Exit?");
      EXPECT_EQ(world.system.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    }
  }
  // The command table is global, so the test command is taken out before other tests run.
  core::setConsoleCommandTable({});
}

// Goes through three states: no client, a client still in start-up, and a client with inStartup 0.
// The first paint is checked pixel by pixel, the later ones by the paint counter.
TEST(MainWindowProc, PaintShowsTheStartUpTextOnlyUntilTheLoopStarts) {
  AppWorld world;
  ASSERT_TRUE(app::createMainWindow());
  const WindowHandle main = core::gMainWindow;
  app::mainWindowProc(main, WM_PAINT, 0, 0);
  namespace gdi = platform::gdi;
  const gdi::HBitmap surface = gdi::windowSurface(main);
  ASSERT_NE(surface, nullptr);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(gdi::bitmapSize(surface, &w, &h));
  // The pixel loop below uses 100 as its row length and bounds, so any other size has to stop the
  // test here.
  ASSERT_EQ(w, 100);
  ASSERT_EQ(h, 100);
  // The fake glyph source: cells 8 wide and 20 high, letters inked whole.
  // The 25 characters (200 pixels) are centred on the 100 x 100 client
  // area: from x = -50, rows 40 to 59, clipped at the sides.
  const std::u16string text = app::kStartupText;
  ASSERT_EQ(text.size(), 25u);
  const uint32_t* pixels = gdi::bitmapPixels(surface);
  // Mismatches are counted and reported once, rather than as up to 10,000 separate failures.
  int32_t wrong = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      // Adding 50 undoes the overhang on the left. Column 0 gives 50 / 8 = 6 and column 99 gives
      // 149 / 8 = 18, so characters 6 to 18 are visible and the index stays inside the 25.
      const char16_t under = text[static_cast<size_t>((x + 50) / 8)];
      // The 20 rows of text are centred in 100, so they start at (100 - 20) / 2 = 40. A space
      // leaves its cell at the background value.
      const bool inked = y >= 40 && y < 60 && under != u' ';
      if (pixels[y * 100 + x] != (inked ? 0x00FFFFFFu : 0u)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);

  app::gGameClient = new app::GameClient();
  app::mainWindowProc(main, WM_PAINT, 0, 0);
  // Counts both paints so far: the one without a client and the one with a client still in
  // start-up.
  EXPECT_EQ(app::mainWindowRecord().paintMessages, 2u);
  // Only this flag changes between the second and third paint, so it alone accounts for the
  // counter standing still.
  app::gGameClient->inStartup = 0;
  app::mainWindowProc(main, WM_PAINT, 0, 0);
  EXPECT_EQ(app::mainWindowRecord().paintMessages, 2u) << "no start-up text once the loop runs";
  EXPECT_EQ(gdi::liveGdiObjects(), 0) << "the paint's font is deleted";
}

TEST(MainWindow, IsAHiddenPopUpOfItsOwnClass) {
  AppWorld world;
  ASSERT_TRUE(app::createMainWindow());
  const WindowHandle main = core::gMainWindow;
  EXPECT_EQ(world.windows.windowTitle(main), u"Velmorrow");
  // Compared for equality, so any additional style bit, WS_VISIBLE included, fails the test.
  EXPECT_EQ(world.windows.getWindowStyle(main), WS_POPUP) << "not visible at creation";
  Rect r;
  world.windows.getWindowRect(main, &r);
  EXPECT_EQ(r, (Rect{0, 0, 100, 100}));
  // Guards the index below. Creating the window must also be the first window call recorded.
  ASSERT_FALSE(world.windows.calls.empty());
  EXPECT_EQ(world.windows.calls[0], "create Velmorrow 0 0 100 100");
  // Double clicks are their own message for this class.
  world.windows.inputMouseButton(main, 0, true, true, 1, 1);
  Msg m;
  ASSERT_TRUE(world.windows.peekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  // Windows sends this in place of a second button-down message only to windows whose class has
  // the CS_DBLCLKS style.
  EXPECT_EQ(m.message, WM_LBUTTONDBLCLK);

  AppWorld again;
  // Creation is made to fail in a second world. The function must then return false and the global
  // handle must be null, so a caller can rely on either.
  again.windows.failCreate = true;
  EXPECT_FALSE(app::createMainWindow());
  EXPECT_EQ(core::gMainWindow, nullptr);
}

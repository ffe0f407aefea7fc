/*
 * Creates the game's main window and answers its messages. createMainWindow registers
 * mainWindowProc, which routes input to the input map, cursor and exit handling to the screen
 * manager, and size or focus changes to the pause and the mouse centre. A case that returns has
 * dealt with the message; one that breaks also lets the default procedure have it. The procedure
 * reads gGameClient anew for each message and tests it for null before use.
 */
#include "app/main_window.h"

#include "app/entry.h"
#include "app/game_client.h"
#include "core/config_table.h"
#include "core/process_globals.h"
#include "platform/gdi/gdi_layer.h"
#include "platform/window/window_layer.h"
#include "render/renderer_base.h"
#include "ui/dialogs.h"
#include "ui/input_map.h"
#include "ui/notice_list.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

namespace app {

using namespace platform;

Uuid gHidClassGuid;

MainWindowRecord& mainWindowRecord() {
  static MainWindowRecord record;
  return record;
}

namespace {

constexpr char16_t kClassName[] = u"Velmorrow";

// Activation and focus: first-person mouse look takes the cursor back to the
// centre; then the cursor mode follows the open screens.
void focusTail() {
  // Centring is for mouse look only: with a visible cursor or the third-person camera it would
  // pull the pointer from where the player left it.
  if (!ui::gScreenManager().cursorVisible() && core::gConfig().getConfigInt(cfg::k3rdPersonCamera) == 0) {
    ui::gInputMap().centreCursor();
  }
  ui::gScreenManager().refreshCursorMode(-1);
}

// White on black, centred on one line; the device does not exist yet.
void paintStartupText(WindowHandle window) {
  namespace gdi = platform::gdi;
  ++mainWindowRecord().paintMessages;
  gdi::HDC dc = gdi::getDC(window);
  Rect client;
  if (!dc || !win().getClientRect(window, &client)) return;
  gdi::GdiRect area{client.left, client.top, client.right, client.bottom};
  gdi::fillRect(dc, &area, gdi::getStockObject(gdi::BLACK_BRUSH));
  gdi::HFont font = gdi::createFont(-20, 0, 0, 0, gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET,
                                    gdi::OUT_DEFAULT_PRECIS, gdi::CLIP_DEFAULT_PRECIS, gdi::DEFAULT_QUALITY,
                                    gdi::DEFAULT_PITCH | gdi::FF_DONTCARE, u"Times New Roman");
  gdi::HGdiObj previous = font ? gdi::selectObject(dc, font) : nullptr;
  gdi::setBkMode(dc, gdi::TRANSPARENT);
  gdi::setTextColor(dc, gdi::rgb(255, 255, 255));
  gdi::drawText(dc, kStartupText, -1, &area, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
  // The window class has CS_OWNDC, so the context keeps its state between uses: the old font goes
  // back in before the new one is deleted, as a selected font must not be.
  if (previous) gdi::selectObject(dc, previous);
  gdi::releaseDC(window, dc);
  if (font) gdi::deleteObject(font);
}

// Names the commands that mainWindowProc keeps from the default procedure, which would otherwise
// move or resize the window, open its menu by key, or let the screen saver or monitor power saving
// start.
bool isRefusedSystemCommand(uintptr_t command) {
  switch (command) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_SCREENSAVE:
    case SC_MONITORPOWER: return true;
    default: return false;
  }
}

// Whether a device-arrival broadcast is a human-interface device. A broadcast
// too short to hold a class is no device interface.
bool isHidArrival(intptr_t lParam) {
  const auto* header = reinterpret_cast<const DevBroadcastHeader*>(lParam);
  // 28 bytes are three 4-byte header fields and the 16-byte class id (12 + 16); the size is tested
  // before the cast below reads that far.
  if (header->deviceType != DBT_DEVTYP_DEVICEINTERFACE || header->size < 28) return false;
  return reinterpret_cast<const DevBroadcastDeviceInterface*>(lParam)->classGuid == gHidClassGuid;
}

}  // namespace

intptr_t mainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  GameClient* client = gGameClient;
  switch (message) {
    case WM_MOVE:
      if (client) ui::gInputMap().updateCursorCentre();
      break;
    case WM_SIZE:
      if (client) {
        ui::gInputMap().updateCursorCentre();
        if (wParam == SIZE_MINIMIZED) client->setPaused(true);
        if (wParam == SIZE_RESTORED) client->setPaused(false);
      }
      break;
    case WM_ACTIVATE:
      if (wParam != 0) focusTail();
      break;
    case WM_SETFOCUS:
      ui::gInputMap().setInputFocus(true);
      focusTail();
      break;
    case WM_KILLFOCUS: ui::gInputMap().setInputFocus(false); break;
    case WM_PAINT:
      // The case breaks even after painting: getDC does not mark the window as painted, but the
      // default procedure does, and without that WM_PAINT would keep coming.
      if (!client || client->inStartup) paintStartupText(window);
      break;
    case WM_CLOSE:
      // During play the exit screen decides; before it the window just closes.
      if (client && client->active) {
        ui::gScreenManager().pushScreen(ui::kExitScreen);
        return 0;
      }
      win().destroyWindow(window);
      win().postQuitMessage(0);
      return 0;
    case WM_SETCURSOR: ui::gScreenManager().applyCursor(); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      if (ui::gInputMap().handleInputMessage(window, message, wParam, lParam, 0)) return 0;
      break;
    case WM_MOUSEMOVE:
      if (ui::gInputMap().handleInputMessage(window, message, wParam, lParam, 0)) return 0;
      break;
    case WM_COMMAND:
      if (loWord(wParam) == kCommandToggleFullScreen) {
        if (client && render::gRenderer) {
          auto& config = core::gConfig();
          // The setting is flipped before the device is recreated, so that the new device can
          // follow it; without a client or renderer the command is dropped.
          config.setConfigInt(cfg::kWindow, config.getConfigInt(cfg::kWindow) ? 0 : 1);
          render::gRenderer->recreateDevice(false);
        }
        return 0;
      }
      if (loWord(wParam) == kCommandExit) {
        if (core::gConfig().getConfigInt(cfg::kExitPrompt) != 0) {
          ui::showWindowQuestionDialog(core::gMainWindow, 1, u"Exit?");
        } else {
          win().sendMessage(core::gMainWindow, WM_CLOSE, 0, 0);
        }
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      if (isRefusedSystemCommand(wParam)) return 1;
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
      if (wParam == PBT_APMRESUMESUSPEND) return 1;
      break;
    case WM_DEVICECHANGE:
      if (wParam == DBT_DEVICEARRIVAL && lParam) {
        if (isHidArrival(lParam)) ui::addNotice(u"JOYSTICK DETECTED");
        return 1;
      }
      if (wParam == DBT_DEVICEREMOVECOMPLETE) return 1;
      break;
    case ui::kMsgQuestionAnswer:
      // Both values must be 1. The WM_CLOSE sent is the same one the exit command sends without a
      // prompt, so an active game still gets its exit screen.
      if (wParam == 1 && lParam == 1) win().sendMessage(core::gMainWindow, WM_CLOSE, 0, 0);
      break;
    case ui::kMsgEndProgram:
      // Unlike WM_CLOSE, this closes the window even with an active game, with no exit screen in
      // between.
      win().destroyWindow(window);
      win().postQuitMessage(0);
      return 0;
    default:
      // WM_MOUSEMOVE lies just below WM_LBUTTONDOWN and so has its own case; this range takes the
      // button and wheel messages.
      if (message >= WM_LBUTTONDOWN && message <= WM_XBUTTONDBLCLK) {
        if (ui::gInputMap().handleInputMessage(window, message, wParam, lParam, 0)) return 0;
      }
      break;
  }
  return win().defWindowProc(window, message, wParam, lParam);
}

bool createMainWindow() {
  auto& w = win();
  WindowClass wc;
  // CS_DBLCLKS is needed for the double-click messages that mainWindowProc passes on; without it a
  // second press is just another button-down.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
  wc.proc = mainWindowProc;
  wc.instance = gProgramInstance;
  wc.icon = w.loadIcon(gProgramInstance, kProgramIconId);
  wc.cursor = nullptr;  // the screen manager sets the cursor
  wc.background = BLACK_BRUSH;
  wc.menuName = nullptr;
  wc.className = kClassName;
  w.registerClass(wc);
  core::gMainWindow = w.createWindowEx(0, kClassName, u"Velmorrow", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                       gProgramInstance, nullptr);
  return core::gMainWindow != nullptr;
}

}  // namespace app

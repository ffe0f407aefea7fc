/*
 * Supplies the constants, plain records and small packing helpers that window code shares; it
 * keeps no state. A message travels as a number with two parameters, either queued in a Msg or
 * passed straight to a WindowProc or DialogProc. Several of those parameters hold two 16-bit
 * halves, so a handler first splits them with loWord, hiWord, lParamX or lParamY and then compares
 * the halves with the constants of that message's group. makeLParam and makeWParam do the reverse
 * when a message is put together.
 */
#pragma once
// Numbers and records of the window calls the game was written against:
// messages, their parameters, styles, virtual keys, accelerators and device
// broadcasts. Our own declarations; the values are the ones the game's code
// compares against.
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform {

// Window messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
// The system variants arrive while Alt is held, and for F10 pressed by itself; a handler of the
// plain key messages alone does not see those keys.
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
// Sent in place of the second button-down, and only to windows whose class has CS_DBLCLKS; without
// that style the handler gets two ordinary presses.
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is a signed distance in multiples of WHEEL_DELTA, and the position in
// lParam is in screen rather than client coordinates.
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_XBUTTONDBLCLK = 0x020D;
constexpr uint32_t WM_POWERBROADCAST = 0x0218;
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

// WM_SIZE
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND
constexpr uint32_t SC_SIZE = 0xF000;
// The system uses the low four bits of wParam itself, so mask with 0xFFF0 before comparing: 0xF012
// & 0xFFF0 gives 0xF010, SC_MOVE.
constexpr uint32_t SC_MOVE = 0xF010;
constexpr uint32_t SC_MINIMIZE = 0xF020;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t SC_RESTORE = 0xF120;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

// WM_POWERBROADCAST
constexpr uint32_t PBT_APMQUERYSUSPEND = 0x0000;
constexpr uint32_t PBT_APMRESUMESUSPEND = 0x0007;
constexpr intptr_t BROADCAST_QUERY_DENY = 0x424D5144;

// WM_DEVICECHANGE
constexpr uint32_t DBT_DEVICEARRIVAL = 0x8000;
constexpr uint32_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;
constexpr uint32_t DEVICE_NOTIFY_WINDOW_HANDLE = 0;

// WM_SETCURSOR hit test.
constexpr uint32_t HTCLIENT = 1;

// Mouse message key flags, X buttons, wheel step.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_XBUTTON1 = 0x0020;
constexpr uint32_t MK_XBUTTON2 = 0x0040;
// These number the button in the high word of wParam of the X button messages; the MK_XBUTTON
// flags for the held state sit in the low word and have other values.
constexpr uint32_t XBUTTON1 = 0x0001;
constexpr uint32_t XBUTTON2 = 0x0002;
// Signed, so dividing a negative wheel distance keeps its sign: -240 / 120 is -2 steps. A uint32_t
// constant would turn the dividend into a large positive number.
constexpr int WHEEL_DELTA = 120;

// PeekMessage
constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;
constexpr uint32_t CS_OWNDC = 0x0020;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
// Contains the WS_BORDER bit, so a test for a caption must compare both bits: a window with only
// WS_BORDER also gives a non-zero AND.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
// Dialog template and static control styles.
constexpr uint32_t DS_SETFONT = 0x40;
constexpr uint32_t DS_MODALFRAME = 0x80;
constexpr uint32_t SS_CENTER = 0x1;
// Works out as 0x00CF0000; WS_OVERLAPPED is zero and adds no bit, so it cannot be tested for with
// an AND.
constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// More show commands (SW_HIDE and SW_SHOWNORMAL are in win_types.h).
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr uint32_t SWP_NOSIZE = 0x0001;
// The SWP_NO flags are negative: a set bit makes the call ignore the matching arguments and keep
// the present value.
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;

// Stock objects.
constexpr int BLACK_BRUSH = 4;

// Accelerator flags.
constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

// Virtual-key codes. Letters and digits are their ASCII upper-case codes.
constexpr uint8_t VK_LBUTTON = 0x01;
constexpr uint8_t VK_RBUTTON = 0x02;
constexpr uint8_t VK_MBUTTON = 0x04;
constexpr uint8_t VK_XBUTTON1 = 0x05;
constexpr uint8_t VK_XBUTTON2 = 0x06;
constexpr uint8_t VK_BACK = 0x08;
constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_CLEAR = 0x0C;
constexpr uint8_t VK_RETURN = 0x0D;
constexpr uint8_t VK_SHIFT = 0x10;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;
constexpr uint8_t VK_PAUSE = 0x13;
constexpr uint8_t VK_CAPITAL = 0x14;
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_SPACE = 0x20;
constexpr uint8_t VK_PRIOR = 0x21;
constexpr uint8_t VK_NEXT = 0x22;
constexpr uint8_t VK_END = 0x23;
constexpr uint8_t VK_HOME = 0x24;
constexpr uint8_t VK_LEFT = 0x25;
constexpr uint8_t VK_UP = 0x26;
constexpr uint8_t VK_RIGHT = 0x27;
constexpr uint8_t VK_DOWN = 0x28;
constexpr uint8_t VK_SNAPSHOT = 0x2C;
constexpr uint8_t VK_INSERT = 0x2D;
constexpr uint8_t VK_DELETE = 0x2E;
constexpr uint8_t VK_LWIN = 0x5B;
constexpr uint8_t VK_RWIN = 0x5C;
constexpr uint8_t VK_APPS = 0x5D;
constexpr uint8_t VK_NUMPAD0 = 0x60;
constexpr uint8_t VK_NUMPAD9 = 0x69;
constexpr uint8_t VK_MULTIPLY = 0x6A;
constexpr uint8_t VK_ADD = 0x6B;
constexpr uint8_t VK_SUBTRACT = 0x6D;
constexpr uint8_t VK_DECIMAL = 0x6E;
constexpr uint8_t VK_DIVIDE = 0x6F;
constexpr uint8_t VK_F1 = 0x70;
// Function keys are contiguous: key n is VK_F1 + n - 1, so F4 is 0x70 + 3 = 0x73 and F24 is 0x70 +
// 23 = 0x87.
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_F24 = 0x87;
constexpr uint8_t VK_NUMLOCK = 0x90;
constexpr uint8_t VK_SCROLL = 0x91;
// Key messages report the side-neutral VK_SHIFT, VK_CONTROL and VK_MENU in wParam; the sided codes
// serve key-state queries.
constexpr uint8_t VK_LSHIFT = 0xA0;
constexpr uint8_t VK_RSHIFT = 0xA1;
constexpr uint8_t VK_LCONTROL = 0xA2;
constexpr uint8_t VK_RCONTROL = 0xA3;
constexpr uint8_t VK_LMENU = 0xA4;
constexpr uint8_t VK_RMENU = 0xA5;
constexpr uint8_t VK_OEM_1 = 0xBA;       // ;:
constexpr uint8_t VK_OEM_PLUS = 0xBB;    // =+
constexpr uint8_t VK_OEM_COMMA = 0xBC;   // ,<
constexpr uint8_t VK_OEM_MINUS = 0xBD;   // -_
constexpr uint8_t VK_OEM_PERIOD = 0xBE;  // .>
constexpr uint8_t VK_OEM_2 = 0xBF;       // /?
constexpr uint8_t VK_OEM_3 = 0xC0;       // `~
constexpr uint8_t VK_OEM_4 = 0xDB;       // [{
constexpr uint8_t VK_OEM_5 = 0xDC;       // \|
constexpr uint8_t VK_OEM_6 = 0xDD;       // ]}
constexpr uint8_t VK_OEM_7 = 0xDE;       // '"
constexpr uint8_t VK_OEM_102 = 0xE2;     // the extra key left of Z

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

// By the window-call convention right and bottom lie just outside the area, so the width is right
// - left with no added one.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Msg {
  WindowHandle hwnd = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  uint32_t time = 0;
  Point pt;
};

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// A dialog procedure: true when it handled the message.
using DialogProc = intptr_t (*)(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Left incomplete, so the first three handles below can be passed and compared but not looked
// into, and one kind cannot be given where another is expected.
struct IconResource;
struct CursorResource;
struct AcceleratorTable;
using IconHandle = const IconResource*;
using CursorHandle = const CursorResource*;
using AcceleratorHandle = const AcceleratorTable*;
using NotificationHandle = void*;

struct WindowClass {
  uint32_t style = 0;
  WindowProc proc = nullptr;
  InstanceHandle instance = nullptr;
  IconHandle icon = nullptr;
  CursorHandle cursor = nullptr;
  int background = -1;  // a stock brush, -1 none
  const char16_t* menuName = nullptr;
  const char16_t* className = nullptr;
};

struct Accel {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};

// Device broadcasts (the lParam of WM_DEVICECHANGE) and the filter of
// registerDeviceNotification share the header.
struct DevBroadcastHeader {
  uint32_t size = 0;
  uint32_t deviceType = 0;
  uint32_t reserved = 0;
};

// The size of 32 is 12 bytes of integers, a 16-byte id and one 2-byte unit, 30 in all, rounded up
// to the 4-byte alignment. The first three fields must match DevBroadcastHeader, because a
// receiver checks deviceType through the header before it reads the rest.
struct DevBroadcastDeviceInterface {
  uint32_t size = 32;
  uint32_t deviceType = DBT_DEVTYP_DEVICEINTERFACE;
  uint32_t reserved = 0;
  Uuid classGuid;
  char16_t name[1] = {};
};

// The device-interface class of human-interface devices (joysticks, pads).
constexpr Uuid kHidClassGuid{0x4D1E55B2u, 0xF16Fu, 0x11CFu, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

constexpr uint16_t loWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t hiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
// Each half is cut to 16 bits and the result goes through uint32_t, so a negative half does not
// spill into the other or into the upper bits of a 64-bit value: makeLParam(-1, 2) is 0x0002FFFF.
constexpr intptr_t makeLParam(int32_t lo, int32_t hi) {
  return static_cast<intptr_t>(
      static_cast<uint32_t>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr uintptr_t makeWParam(uint32_t lo, uint32_t hi) { return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16); }
// Signed coordinates of a mouse message's lParam.
constexpr int32_t lParamX(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
// The cast to int16_t restores the sign, needed for positions left of or above the origin: a half
// of 0xFFF6 becomes -10, where loWord would give 65526.
constexpr int32_t lParamY(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

}  // namespace platform

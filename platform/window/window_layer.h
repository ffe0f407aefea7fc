#pragma once
// The window layer: window classes and windows, the message queue with its
// accelerators, focus and activation, the cursor and its confinement, key
// state, device notifications and the program's resources, shaped like the
// window calls the game was written against.
//
// This class holds everything both backings share: the queue, the window
// procedures, the translation of input into messages and the VELMORROW_EVENTS
// script. A backing supplies the native window and its events (SDL) or
// records what it was asked to do (headless).
//
// Messages the platform sends (activation, focus, size, move, close, device
// changes, the cursor query) reach the window procedure at once, as sent
// messages do; input (keys, characters, mouse) and posted messages wait in
// the queue. WM_PAINT is made when nothing else waits and a visible window
// needs painting, and stays until the window is validated.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/event_script.h"
#include "platform/window/key_table.h"
#include "platform/window/window_types.h"

namespace platform {

struct IconResource {
  int id = 0;
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;  // ARGB, rows top to bottom
};

struct CursorResource {
  int id = 0;
};

// A dialog template: sizes in dialog units of its font.
struct DialogItemTemplate {
  int id = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  int id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  const char16_t* caption = u"";
  const char16_t* fontFace = u"";
  int fontPoints = 8;
  std::vector<DialogItemTemplate> items;
};

struct AcceleratorTable {
  int id = 0;
  std::vector<Accel> entries;
};

// The program's resources.
constexpr int kAcceleratorTableId = 148;
constexpr int kProgramIconId = 149;
constexpr int kArrowCursorId = 150;
constexpr int kSecondCursorId = 152;
constexpr int IDC_ARROW = 32512;
constexpr int kWorkingDialogId = 158;  // "working" window of the first-start detection
constexpr int kWorkingDialogTextId = 1027;
constexpr uint16_t kCommandToggleFullScreen = 40003;  // Alt+Enter
constexpr uint16_t kCommandExit = 40016;              // Alt+F4

class WindowLayer {
 public:
  WindowLayer();
  virtual ~WindowLayer();
  WindowLayer(const WindowLayer&) = delete;
  WindowLayer& operator=(const WindowLayer&) = delete;

  // Resources (there is one program: the instance handle is not examined).
  AcceleratorHandle loadAccelerators(InstanceHandle instance, int id);
  IconHandle loadIcon(InstanceHandle instance, int id);
  CursorHandle loadCursor(InstanceHandle instance, int id);

  const DialogTemplate* findDialogTemplate(int id) const;

  // Dialogs (CreateDialogParam of a built-in template, SetDlgItemText):
  // WM_INITDIALOG reaches the procedure with `param`; messages it does not
  // handle go to the default procedure. Sizes follow the template's font
  // (6 x 13 pixels per 4 x 8 dialog units).
  WindowHandle createDialogParam(InstanceHandle instance, int templateId, WindowHandle parent, DialogProc proc,
                                 intptr_t param);
  bool setDlgItemText(WindowHandle dialog, int itemId, const char16_t* text);
  std::u16string getDlgItemText(WindowHandle dialog, int itemId) const;
  WindowHandle getParent(WindowHandle window) const;
  // The desktop, whose rectangle is the screen's.
  static WindowHandle getDesktopWindow();

  // Classes and windows.
  uint16_t registerClass(const WindowClass& windowClass);  // 0: refused or already registered
  WindowHandle createWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* title, uint32_t style,
                              int32_t x, int32_t y, int32_t width, int32_t height, WindowHandle parent, void* menu,
                              InstanceHandle instance, void* param);
  bool destroyWindow(WindowHandle window);
  bool isWindow(WindowHandle window) const;
  bool showWindow(WindowHandle window, int command);  // whether it was visible before
  bool isWindowVisible(WindowHandle window) const;
  bool isIconic(WindowHandle window) const;
  bool getClientRect(WindowHandle window, Rect* out) const;
  bool getWindowRect(WindowHandle window, Rect* out) const;
  uint32_t getWindowStyle(WindowHandle window) const;
  uint32_t setWindowStyle(WindowHandle window, uint32_t style);  // the previous style
  bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags);
  static bool adjustWindowRect(Rect* rect, uint32_t style, bool menu);
  bool clientToScreen(WindowHandle window, Point* point) const;
  bool screenToClient(WindowHandle window, Point* point) const;
  bool invalidateRect(WindowHandle window);
  bool validateRect(WindowHandle window);
  std::u16string windowTitle(WindowHandle window) const;

  // Activation and keyboard focus.
  WindowHandle setFocus(WindowHandle window);  // the previous focus
  WindowHandle getFocus() const { return focus_; }
  WindowHandle getActiveWindow() const { return active_; }

  // The message queue.
  bool peekMessage(Msg* out, WindowHandle window, uint32_t first, uint32_t last, uint32_t removeFlags);
  int translateAccelerator(WindowHandle window, AcceleratorHandle table, const Msg* msg);
  bool translateMessage(const Msg* msg);
  intptr_t dispatchMessage(const Msg* msg);
  void postQuitMessage(int exitCode);
  intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  bool postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual intptr_t defWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  size_t queuedMessageCount() const { return queue_.size(); }

  // Cursor, in screen coordinates.
  bool getCursorPos(Point* out) const;
  bool setCursorPos(int32_t x, int32_t y);
  // What a script's "screen <id>" line calls; null ignores those lines.
  void setScriptScreenHandler(void (*handler)(int32_t screenId)) { scriptScreenHandler_ = handler; }
  bool clipCursor(const Rect* rect);  // null frees the cursor
  bool getClipCursor(Rect* out) const;
  CursorHandle setCursor(CursorHandle cursor);  // the previous cursor; null hides it
  int showCursor(bool show);                    // the display count
  Rect screenRect() const;
  // The desktop's display settings, as the screen's device context tells
  // them (resolution, bits per pixel, vertical refresh).
  struct DesktopSettings {
    int32_t width = 0, height = 0, bitsPerPixel = 0, refresh = 0;
  };
  virtual DesktopSettings desktopSettings() const;  // the screen rectangle, 32 bits, 60 Hz

  // Key state (the high bit while down, the low bit toggled by each press).
  int16_t getKeyState(int virtualKey) const;
  // The high bit while down, the low bit when pressed since the last query
  // of that key (which clears it): a tap between two polls is still seen.
  int16_t getAsyncKeyState(int virtualKey);

  // Device-interface notifications.
  NotificationHandle registerDeviceNotification(WindowHandle window, const void* filter, uint32_t flags);
  bool unregisterDeviceNotification(NotificationHandle handle);

  // Input as the platform reports it: both backings and the event script
  // come through here, so the same input makes the same messages.
  void inputKey(WindowHandle window, const KeyTranslation& key, bool down, bool repeat);
  void inputText(WindowHandle window, std::u16string_view units);
  void inputMouseMove(WindowHandle window, int32_t x, int32_t y);
  void inputMouseButton(WindowHandle window, int button, bool down, bool doubleClick, int32_t x, int32_t y);
  void inputWheel(WindowHandle window, int32_t notches);
  void inputClose(WindowHandle window);
  void inputMinimized(WindowHandle window);
  void inputRestored(WindowHandle window);
  void inputMoved(WindowHandle window, int32_t clientX, int32_t clientY);
  void inputResized(WindowHandle window, int32_t clientWidth, int32_t clientHeight);
  void inputFocus(WindowHandle window, bool gained);
  void inputExposed(WindowHandle window);
  void inputDeviceChange(bool arrived);  // a human-interface device came or went

  // The event script: VELMORROW_EVENTS unless a test gives one. The frame
  // number is that of the next frame: it moves on each time the loop finds
  // the queue empty and runs a frame.
  void setEventScript(std::string_view text);
  uint32_t frameNumber() const { return frame_; }

  // The backing's own window (SDL_Window* for SDL), null when there is none.
  virtual void* nativeWindow(WindowHandle window) const;

 protected:
  struct WindowRecord {
    uintptr_t id = 0;
    std::u16string className;
    std::u16string title;
    uint32_t classStyle = 0;
    WindowProc proc = nullptr;
    IconHandle icon = nullptr;
    CursorHandle cursor = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;  // outer rectangle, screen coordinates
    bool visible = false;
    bool minimized = false;
    bool needsPaint = false;
    bool destroying = false;
    void* native = nullptr;
    WindowHandle parent = nullptr;
    DialogProc dialogProc = nullptr;
    std::map<int, std::u16string> items;  // a dialog's controls and their texts
  };

  WindowRecord* record(WindowHandle window) const;
  static WindowHandle handleOf(const WindowRecord& r) { return reinterpret_cast<WindowHandle>(r.id); }
  Rect clientRectOnScreen(const WindowRecord& r) const;
  const std::map<uintptr_t, std::unique_ptr<WindowRecord>>& windows() const { return windows_; }

  // What a backing does natively. Each is called after the shared state changed.
  virtual bool nativeCreate(WindowRecord& window) = 0;
  virtual void nativeDestroy(WindowRecord& window) = 0;
  // SW_HIDE hides; any other command shows the window.
  virtual void nativeShow(WindowRecord& window, int command) = 0;
  virtual void nativeMinimize(WindowRecord&) {}
  virtual void nativeRestore(WindowRecord&) {}
  virtual void nativePlace(WindowRecord&) {}  // style, position or size changed
  virtual void nativeActivate(WindowRecord&) {}
  virtual void nativeFocus(WindowRecord&) {}
  virtual void nativeClipCursor(const Rect*) {}
  virtual void nativeSetCursorPos(int32_t, int32_t) {}
  virtual void nativeCursor(CursorHandle, bool) {}
  virtual void nativeDeviceNotifications(const Uuid&) {}  // each registration
  virtual Rect nativeScreenRect() const { return Rect{0, 0, 1280, 1024}; }
  virtual void pumpNative() {}
  // A dialog control's text changed.
  virtual void nativeDialogText(WindowRecord&, int /*itemId*/, const std::u16string& /*text*/) {}

 private:
  struct Registration {
    uintptr_t id;
    WindowHandle window;
    Uuid classGuid;
  };

  void post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool front = false);
  bool takeMessage(Msg* out, WindowHandle window, uint32_t first, uint32_t last, bool remove);
  void playScript(uint32_t frame);
  void loadScriptOnce();
  void activate(WindowHandle window);
  void deactivate(WindowHandle window);
  WindowHandle scriptTarget() const;
  uint32_t mouseKeyFlags() const;
  bool keyDown(int virtualKey) const { return (keys_[virtualKey & 0xFF] & 0x80) != 0; }
  void setKey(int virtualKey, bool down, bool toggle);

  std::map<std::u16string, WindowClass> classes_;  // names not kept in the records
  std::map<uintptr_t, std::unique_ptr<WindowRecord>> windows_;
  uintptr_t nextWindowId_ = 0x10000;
  std::deque<Msg> queue_;
  std::optional<int> quitCode_;
  WindowHandle focus_ = nullptr;
  WindowHandle active_ = nullptr;
  Point cursor_{};
  std::optional<Rect> clip_;
  CursorHandle currentCursor_ = nullptr;
  int cursorCount_ = 0;
  uint8_t keys_[256] = {};
  uint8_t pressedSinceQuery_[256] = {};
  uint32_t buttons_ = 0;  // MK_ button bits
  bool altTapped_ = false;
  std::vector<Registration> registrations_;
  uintptr_t nextRegistrationId_ = 0x20000;
  EventScript script_;
  void (*scriptScreenHandler_)(int32_t) = nullptr;
  bool scriptLoaded_ = false;
  uint32_t frame_ = 1;
  bool framePlayed_ = false;
};

// The layer in use: the SDL one unless a test installed another.
WindowLayer& win();
void installWindowLayer(WindowLayer* layer);  // null restores the SDL one

}  // namespace platform

/*
 * Stands in for a real window system by writing each native request as a line of text into calls,
 * or into a list of its own for device notifications. The base class decides when these hooks run;
 * here they record, and a cursor move is also fed back as mouse input.
 */
#include "platform/window/headless_window_layer.h"

#include "platform/system/utf8.h"

namespace platform {

namespace {
std::string rectText(const Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}
}  // namespace

HeadlessWindowLayer::HeadlessWindowLayer() = default;

// Only a layer that was installed resets the layer in use, so destroying one that never was leaves
// the current layer alone.
HeadlessWindowLayer::~HeadlessWindowLayer() {
  if (installed_) installWindowLayer(nullptr);
}

void HeadlessWindowLayer::install() {
  installWindowLayer(this);
  installed_ = true;
}

// Noted before the base class handles it, so messages it causes in turn are listed after this one.
intptr_t HeadlessWindowLayer::defWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  defaultHandled.push_back(message);
  return WindowLayer::defWindowProc(window, message, wParam, lParam);
}

bool HeadlessWindowLayer::nativeCreate(WindowRecord& r) {
  // A refused window leaves no "create" line in calls.
  if (failCreate) return false;
  // Recorded as edges, not as a size: position 10 20 with size 300 by 200 reads "10 20 310 220".
  calls.push_back("create " + utf16ToUtf8(r.title) + " " + rectText(Rect{r.x, r.y, r.x + r.width, r.y + r.height}));
  return true;
}

void HeadlessWindowLayer::nativeDestroy(WindowRecord& r) { calls.push_back("destroy " + utf16ToUtf8(r.title)); }

void HeadlessWindowLayer::nativeShow(WindowRecord&, int command) {
  // Hiding keeps the last visible command, so a test can still see how the window was shown.
  if (command != SW_HIDE) lastShowCommand = command;
  calls.push_back(command == SW_HIDE ? "hide" : "show " + std::to_string(command));
}

void HeadlessWindowLayer::nativeFocus(WindowRecord& r) { calls.push_back("focus " + utf16ToUtf8(r.title)); }

void HeadlessWindowLayer::nativeMinimize(WindowRecord&) { calls.push_back("minimize"); }
void HeadlessWindowLayer::nativeRestore(WindowRecord&) { calls.push_back("restore"); }

void HeadlessWindowLayer::nativePlace(WindowRecord& r) { calls.push_back("place " + rectText(clientRectOnScreen(r))); }

void HeadlessWindowLayer::nativeActivate(WindowRecord& r) { calls.push_back("activate " + utf16ToUtf8(r.title)); }

void HeadlessWindowLayer::nativeClipCursor(const Rect* rect) {
  calls.push_back(rect ? "clip " + rectText(*rect) : "clip none");
}

void HeadlessWindowLayer::nativeSetCursorPos(int32_t x, int32_t y) {
  calls.push_back("cursor " + std::to_string(x) + " " + std::to_string(y));
  // Moving the cursor moves the mouse, as the system reports it.
  const WindowHandle target = getActiveWindow();
  Point p{x, y};
  // The input takes client coordinates, so the move is delivered only when the conversion
  // succeeds.
  if (screenToClient(target, &p)) inputMouseMove(target, p.x, p.y);
}

void HeadlessWindowLayer::nativeCursor(CursorHandle cursor, bool visible) {
  // A null cursor is recorded as "none", for example "cursor shape none hidden".
  calls.push_back(std::string("cursor shape ") + (cursor ? std::to_string(cursor->id) : "none") +
                  (visible ? " shown" : " hidden"));
}

void HeadlessWindowLayer::nativeDialogText(WindowRecord&, int itemId, const std::u16string& text) {
  calls.push_back("text " + std::to_string(itemId) + " " + utf16ToUtf8(text));
}

void HeadlessWindowLayer::nativeDeviceNotifications(const Uuid& classGuid) { notificationClasses.push_back(classGuid); }

}  // namespace platform

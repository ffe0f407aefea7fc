#pragma once
// The recording backing of the window layer: windows are records, nothing is
// shown, and what the program asked of the platform is kept for tests, which
// fill the queue through postMessage, the input entry points or a script.
#include <string>
#include <vector>

#include "platform/window/window_layer.h"

namespace platform {

class HeadlessWindowLayer : public WindowLayer {
 public:
  HeadlessWindowLayer();
  ~HeadlessWindowLayer() override;

  // Installs itself as the layer in use for its lifetime.
  void install();

  intptr_t defWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Script and records.
  bool failCreate = false;                // the next windows cannot be created
  Rect screen{0, 0, 1280, 1024};          // the desktop
  std::vector<std::string> calls;         // native requests in order: "create", "show 1", "clip 0 0 10 10", ...
  std::vector<Uuid> notificationClasses;  // of every registration
  int lastShowCommand = -1;
  std::vector<uint32_t> defaultHandled;  // messages that reached the default procedure

 protected:
  bool nativeCreate(WindowRecord& window) override;
  void nativeDestroy(WindowRecord& window) override;
  void nativeShow(WindowRecord& window, int command) override;
  void nativeFocus(WindowRecord& window) override;
  void nativeMinimize(WindowRecord& window) override;
  void nativeRestore(WindowRecord& window) override;
  void nativePlace(WindowRecord& window) override;
  void nativeActivate(WindowRecord& window) override;
  void nativeClipCursor(const Rect* rect) override;
  void nativeSetCursorPos(int32_t x, int32_t y) override;
  void nativeCursor(CursorHandle cursor, bool visible) override;
  void nativeDeviceNotifications(const Uuid& classGuid) override;
  Rect nativeScreenRect() const override { return screen; }
  void nativeDialogText(WindowRecord& window, int itemId, const std::u16string& text) override;

 private:
  bool installed_ = false;
};

}  // namespace platform

#pragma once
// The screen manager: the 32 interface screens, the window stack (newest at
// index 0) that decides which screens take input and in which order they
// draw, and the cursor mode that follows them.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/win_types.h"
#include "platform/window/window_types.h"

namespace ui {

class Screen;

constexpr int32_t kScreenCount = 32;
constexpr int32_t kDialogScreen = 25;
constexpr int32_t kMessageBoxScreen = 27;
constexpr int32_t kProgressScreen = 28;
constexpr int32_t kExitScreen = 31;
// The interface arrow cursor's resource.
constexpr int kInterfaceCursorId = 150;

class ScreenManager {
 public:
  ScreenManager();
  virtual ~ScreenManager();
  ScreenManager(ScreenManager&&) noexcept;
  // A fresh manager replaces the program's (tests).
  ScreenManager& operator=(ScreenManager&&) noexcept;
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  bool interfaceExists() const { return interfaceExists_; }
  // Game start: every slot gets its screen (controls are built on first open).
  bool createScreens();
  // Game reset: every screen destroyed, the stack emptied.
  void destroyScreens();
  void releaseScreenManagerSound();
  // Lays every screen out again for the back buffer's size.
  virtual void relayoutScreens();

  bool isScreenOpen(int32_t id) const;
  // Null outside 0..31 and before the screens exist.
  Screen* screenById(int32_t id) const;
  // The stack, newest first.
  const std::vector<Screen*>& openScreens() const { return stack_; }
  void pushScreen(int32_t id);
  // Without force a screen that fades on close starts its fade and stays.
  void popScreen(int32_t id, bool force);
  void closeScreenWithFade(int32_t id);
  void closeAllScreens();

  // Whether the screens consumed the event; before the interface exists
  // every event counts as consumed.
  bool dispatchKeyToScreens(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The position packs x in the low and y in the high 16 bits.
  bool dispatchMouseToScreens(uint32_t event, uint32_t position);
  void broadcastInputFocus(bool hasFocus);

  // Recomputes the cursor and mouse look, not counting the screen `ignoredId`.
  void refreshCursorMode(int32_t ignoredId);
  int32_t lastCursorMode() const { return lastCursorMode_; }
  void applyCursor();
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // False when the renderer could not begin a frame for the interface.
  bool drawScreens();

  // Replaces the screen of a slot (screens of later features, tests); the
  // old one leaves the stack first. Ignored outside 0..31.
  void installScreen(int32_t id, std::unique_ptr<Screen> screen);

  int32_t soundHandle = -1;

 private:
  void updateCursorMode(int32_t ignoredId);
  void setSystemCursor();
  void removeFromStack(const Screen* screen);
  void popScreenNow(int32_t id, bool force);

  bool interfaceExists_ = false;
  bool cursorVisible_ = false;
  int32_t lastCursorMode_ = 0;
  std::vector<Screen*> stack_;
  std::unique_ptr<Screen> screens_[kScreenCount];
  platform::CursorHandle arrowCursor_ = nullptr;
};

ScreenManager& gScreenManager();

// Set by start-up and game start when EditorModeStart is set.
extern bool editorMode;

}  // namespace ui

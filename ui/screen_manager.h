#pragma once
// The screen manager: the interface screens and the cursor mode. The screens
// themselves land with the interface; until then a screen is only an open
// flag, and the exit screen ends the program at once.
#include <cstdint>

#include "platform/system/win_types.h"

namespace ui {

constexpr int32_t kScreenCount = 32;
constexpr int32_t kExitScreen = 31;

class ScreenManager {
 public:
  bool interfaceExists() const { return interfaceExists_; }
  void createScreens();
  // Lays every screen out again for the back buffer's size.
  void relayoutScreens();
  void destroyScreens();
  // Game reset: releases the screen manager's sound.
  void releaseScreenManagerSound();
  void refreshCursorMode(int32_t mode);
  int32_t lastCursorMode() const { return lastCursorMode_; }

  bool isScreenOpen(int32_t id) const { return id >= 0 && id < kScreenCount && open_[id]; }
  // Ignored for an id out of range or a screen already open.
  void pushScreen(int32_t id);
  void popScreen(int32_t id, bool forced);
  void closeAllScreens();
  bool drawScreens();
  void applyCursor();

  // Set while an open screen shows the cursor.
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Until the screens land: what drawing them reports.
  bool standInDrawResult = true;

 private:
  bool interfaceExists_ = false;
  bool cursorVisible_ = false;
  int32_t lastCursorMode_ = 0;
  bool open_[kScreenCount] = {};
};

ScreenManager& gScreenManager();

// The exit screen's stand-in: it does what the real screen does when its
// countdown runs out (no link chosen) and ends the program.
void openExitScreen();

// A yes/no question; the answer reaches the window as the question-answer
// message with wParam `value` and lParam 1 (yes) or -1 (no).
void showWindowQuestionDialog(platform::WindowHandle window, uintptr_t value, const char16_t* text);

// Set by start-up and game start when EditorModeStart is set.
extern bool editorMode;

}  // namespace ui

#pragma once
// The screen manager: the interface screens and the cursor mode. The screens
// themselves land with the interface; until then nothing is open.
#include <cstdint>

namespace ui {

class ScreenManager {
 public:
  bool interfaceExists() const { return interfaceExists_; }
  void createScreens() { interfaceExists_ = true; }
  void destroyScreens() { interfaceExists_ = false; }
  void refreshCursorMode(int32_t mode) { lastCursorMode_ = mode; }
  int32_t lastCursorMode() const { return lastCursorMode_; }

 private:
  bool interfaceExists_ = false;
  int32_t lastCursorMode_ = 0;
};

ScreenManager& gScreenManager();

// Set by start-up and game start when EditorModeStart is set.
extern bool editorMode;

}  // namespace ui

#pragma once
// Screen 4: the in-game overlay with Options, Save & Exit and Return to
// Game, and the common way back from a running game to the main menu.
#include <cstdint>

#include "ui/screen.h"

namespace ui {

constexpr int32_t kPauseScreenId = 4;
constexpr int32_t kMainMenuScreenId = 0;
constexpr int32_t kOptionsScreenId = 2;
constexpr uint32_t kSaveAndExitQuestion = 1;

// What going back to the main menu asks of the running game. The default
// answers as if none were running; the program installs the real one.
class PauseSeams {
 public:
  virtual ~PauseSeams() = default;
  virtual void saveCurrentGame() {}
  // Asks the frame driver for a new attract-mode game.
  virtual void requestRestart(bool toWorldMap) { (void)toWorldMap; }
  virtual void clearResumeSave() {}
  // Stand-in until the quest log lands: the quest log's current-quest handle becomes none.
  virtual void abandonCurrentQuest() {}
};

// Null restores the default.
void setPauseSeams(PauseSeams* seams);
PauseSeams& pauseSeams();

// Back to the main menu behind a restarted attract-mode game; `closingScreen`
// (when 0 or more) closes with its fade.
void exitToMainMenu(int32_t closingScreen, bool toWorldMap);

class PauseScreen : public Screen {
 public:
  PauseScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void beginClose() override {}
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;

  // The Escape character of the key press that opened the overlay has come.
  uint8_t escapeSeen = 0;
};

}  // namespace ui

#pragma once
// Screen 0: the first screen, over the attract-mode game. New Game, Load
// Game, Multiplayer, Options and Quit, the version text and the logo that
// opens the credits; its buttons fade out after 15 s without input. The
// menu leaves by closing and opens the next screen once it has closed.
#include <cstdint>

#include "ui/screen.h"

namespace ui {

constexpr float kMenuIdleSeconds = 15.0f;
constexpr float kMenuFadeSeconds = 3.0f;
constexpr uint32_t kNoSavesMessage = 4;
constexpr uint32_t kExitQuestion = 1;

enum MenuFadeState : uint32_t { kMenuShown = 0, kMenuFadingOut = 1, kMenuFadingIn = 2, kMenuFadedOut = 3 };

// The menu's controls by id.
enum MainMenuControl : uint16_t {
  kMenuBackdrop = 0,
  kMenuTitle = 1,
  kMenuNewGame = 2,
  kMenuLoadGame = 3,
  kMenuMultiplayer = 4,
  kMenuOptions = 5,
  kMenuQuit = 7,
  kMenuCredits = 8,
  kMenuCreditsBack = 9,
  kMenuVersion = 10,
  kMenuLogo = 11,
};

class MainMenuScreen : public Screen {
 public:
  MainMenuScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void update() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;
  void closed() override;

  float idleTimer = kMenuIdleSeconds;
  uint32_t fadeState = kMenuShown;
  uint8_t flags[2] = {0, 0};
  float fadeClock = 0.0f;
  // Opened once the menu has closed; kept after use.
  int32_t nextScreen = -1;

 private:
  // A key or mouse event: an idle fade turns back, the idle timer restarts.
  void noteInput();
  void setButtonAlpha(float alpha);
  void showCredits(bool show);
  void leaveFor(int32_t screen);
};

}  // namespace ui

#pragma once
// The screens of the prepared network game: the multiplayer menu (8), the
// game name (9), the server list (10), a status text (11) and the
// connecting screen (12). The game has no network transport: they walk from
// one to the next, check what was typed and set GameType, but send nothing.
#include "ui/screen.h"

namespace ui {

constexpr int32_t kMultiplayerMenuScreen = 8;
constexpr int32_t kGameNameScreen = 9;
constexpr int32_t kServerListScreen = 10;
constexpr int32_t kStatusTextScreen = 11;
constexpr int32_t kConnectingScreen = 12;

class MultiplayerMenuScreen : public Screen {
 public:
  MultiplayerMenuScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;
};

class GameNameScreen : public Screen {
 public:
  GameNameScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
};

class ServerListScreen : public Screen {
 public:
  ServerListScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  void beginClose() override;
  void update() override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;

  float refreshTimer = 0.0f;
};

class StatusTextScreen : public Screen {
 public:
  StatusTextScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
};

class ConnectingScreen : public Screen {
 public:
  ConnectingScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;
  // Control 1's text; nothing calls it while no transport exists.
  void setStatusText(const char16_t* text);
};

}  // namespace ui

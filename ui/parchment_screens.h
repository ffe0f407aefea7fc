#pragma once
// The parchment dialogs (screen 20, four choices; screen 21, a message with
// Ok) and the logo screen shown while a game is entered (screen 13).
#include <cstdint>

#include "ui/screen.h"

namespace ui {

constexpr int32_t kEnteringGameScreenId = 13;
constexpr int32_t kParchmentChoiceScreenId = 20;
constexpr int32_t kParchmentMessageScreenId = 21;

struct ParchmentChoice {
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  uint16_t value = 0;
};

class ParchmentChoiceScreen : public Screen {
 public:
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  // Index 0..3; the text goes to that choice's button, `count` units of it (-1 all).
  void setChoice(int32_t index, const char16_t* text, int32_t count, uint8_t flagA, uint8_t flagB, uint16_t value);

  ParchmentChoice choices[4];
};

class ParchmentMessageScreen : public Screen {
 public:
  ParchmentMessageScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void setParchmentText(const char16_t* text);

  uint8_t okPressed = 0;
};

class EnteringGameScreen : public Screen {
 public:
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void setStatusText(const char16_t* text);
};

}  // namespace ui

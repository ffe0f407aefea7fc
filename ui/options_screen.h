#pragma once
// Screen 2: volumes and brightness that change at once, and the display,
// sound and quality settings that Apply writes to the user's "game.cfg" for
// the next start.
#include <cstdint>

#include "render/renderer_types.h"
#include "ui/screen.h"

namespace ui {

class Button;

constexpr uint32_t kIgnoreChangesQuestion = 2;
constexpr uint32_t kOptionsRecordCount = 138;
constexpr uint32_t kMaxResolutionChoices = 28;
constexpr uint32_t kMaxRefreshChoices = 16;

struct Resolution {
  uint32_t width = 0;
  uint32_t height = 0;
};

class OptionsScreen : public Screen {
 public:
  OptionsScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  void open() override;
  bool draw() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override;
  // The choices over a copy of the running settings, written to "game.cfg";
  // the running settings stay as they are.
  bool applyChanges();

  uint8_t changed = 0;
  // A choice that needs a restart was made and the notice shown.
  uint8_t restartNoticed = 0;
  render::DisplayModeList displayModes{16};
  render::GrowableArray<Resolution> resolutions{16};
  render::GrowableArray<uint32_t> refreshRates{16};

 private:
  Button* button(uint16_t controlId) const;
  bool isPressed(uint16_t controlId) const;
  // Presses `chosen` (none when outside the group) and releases the rest of first..last.
  void pressInGroup(uint16_t first, uint16_t last, int32_t chosen);
  void listDisplayModes();
  void showResolutions();
  void showRefreshRates();
  void showMultisample();
  // The listed button of first..last that is pressed, or -1.
  int32_t chosenInGroup(uint16_t first, uint16_t last) const;
  void restartChoiceMade();
};

}  // namespace ui

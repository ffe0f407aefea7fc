#pragma once
// The heads-up display (screen 3): the name and health bar of the unit under the cursor.
#include <string>

namespace ui {

struct HudScreen {
  // Until the display lands it keeps what it was told.
  std::u16string hoverName;
  float hoverHealth = 0.0f;

  void showHoverTargetName(const char16_t* text);
  void showHoverTargetHealth(float fraction);
};

HudScreen& gHudScreen();

}  // namespace ui

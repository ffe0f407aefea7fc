#pragma once
// The heads-up display (screen 3): the name and health bar of the unit under the cursor.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/hud_announcements.h"

namespace ui {

struct HudScreen {
  // Until the display lands it keeps what it was told.
  std::u16string hoverName;
  float hoverHealth = 0.0f;
  HudAnnouncements announcements;
  int32_t pendingQuickSlot = -1;  // the quick-bar slot a tray choice goes to

  void showHoverTargetName(const char16_t* text);
  void showHoverTargetHealth(float fraction);
  // Queues a copy of the text.
  void addHudAnnouncement(const char16_t* text);
};

HudScreen& gHudScreen();

}  // namespace ui

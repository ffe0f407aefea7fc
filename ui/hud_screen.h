#pragma once
// The heads-up display (screen 3): the name and health bar of the unit under the cursor.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

struct HudScreen {
  // Until the display lands it keeps what it was told.
  std::u16string hoverName;
  float hoverHealth = 0.0f;
  std::vector<std::u16string> announcements;  // the queue, oldest first
  int32_t pendingQuickSlot = -1;              // the quick-bar slot a tray choice goes to

  void showHoverTargetName(const char16_t* text);
  void showHoverTargetHealth(float fraction);
  // Queues a copy of the text.
  void addHudAnnouncement(const char16_t* text);
};

HudScreen& gHudScreen();

}  // namespace ui

#pragma once
// The heads-up display (screen 3): orbs, experience bar, mouse-button slots,
// panel buttons, markers, the unit under the cursor and the announcements.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/hud_announcements.h"
#include "ui/screen.h"

namespace ui {

constexpr int32_t kHudScreen = 3;
constexpr uint32_t kHudLayoutRecordCount = 79;

class HudScreen : public Screen {
 public:
  HudScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void update() override;
  bool draw() override;

  void showHoverTargetName(const char16_t* text);
  void showHoverTargetHealth(float fraction);
  // Queues a copy of the text; works before the controls exist.
  void addHudAnnouncement(const char16_t* text);

  std::u16string hoverName;
  float hoverHealth = 0.0f;
  HudAnnouncements announcements;
  int32_t pendingQuickSlot = -1;  // the quick-bar slot a tray choice goes to
  uint8_t questComplete = 0;
  uint8_t choosingPrimary = 0;
  uint8_t choosingSecondary = 0;
  int32_t compassUnit = -1;
};

// The screen in slot 3 once the screens exist; before that a stand-by whose
// queue the slot's screen takes over when it builds its controls.
HudScreen& gHudScreen();
// Empties the stand-by (tests, game reset).
void resetHudStandby();

}  // namespace ui

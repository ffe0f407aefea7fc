#pragma once
// The heads-up display (screen 3): orbs, experience bar, mouse-button slots,
// panel buttons, markers, the unit under the cursor and the announcements.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/hud_announcements.h"
#include "ui/screen.h"

namespace units {
class Unit;
}

namespace ui {

constexpr int32_t kHudScreen = 3;
constexpr uint32_t kHudLayoutRecordCount = 79;
constexpr int32_t kCompassNeedle = 284;
constexpr int32_t kCompassNeedleReason = 7;

class HudScreen : public Screen {
 public:
  HudScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void destroy() override;
  void open() override;
  void layout() override;
  void update() override;
  bool draw() override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  void showHoverTargetName(const char16_t* text);
  void showHoverTargetHealth(float fraction);
  // Queues a copy of the text; works before the controls exist.
  void addHudAnnouncement(const char16_t* text);
  // The Run button shows playerRun; the player's speed follows.
  void updateRunWalkButton();
  void setPrimaryAttackSlot(int32_t skillId);
  void setSecondaryAttackSlot(int32_t skillId);
  // Reason 7 is the compass needle; stored also before the controls exist.
  void noteHudUnit(int32_t reason, int32_t unitId);

  // The chooser over the left (0) or right (1) mouse-button slot.
  void layoutAttackChoices(int32_t which);
  void hideAttackChoices();
  bool chooserOpen() const { return choosingPrimary || choosingSecondary; }

  std::u16string hoverName;
  float hoverHealth = 0.0f;
  HudAnnouncements announcements;
  int32_t quickSlot = -1;  // pack container counted from 12; -1 none
  uint8_t questComplete = 0;
  uint8_t choosingPrimary = 0;
  uint8_t choosingSecondary = 0;
  int32_t compassUnit = -1;
  int32_t mapViewport[4] = {0, 0, 0, 0};

 private:
  void updateOrbs(units::Unit& player);
  void updateExperience(units::Unit& player);
  void updateKnockout(units::Unit& player);
  void updateMarkers(units::Unit& player);
  void drawWeaponAndQuickItem(units::Unit& player);
  void drawUnusableThrow(units::Unit& player);
  void setAttackSlot(uint16_t slotId, int32_t skillId);
  void closeChooser();
};

// The screen in slot 3 once the screens exist; before that a stand-by whose
// queue the slot's screen takes over when it builds its controls.
HudScreen& gHudScreen();
// Empties the stand-by (tests, game reset).
void resetHudStandby();

// The unit of the local player id; null for an id outside the unit table.
units::Unit* hudPlayerUnit();

}  // namespace ui

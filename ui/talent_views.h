#pragma once
// The talents and masteries views of the character panel: trees of icons
// painted into the page, an invisible picture over each that takes the
// click or turns into a grey overlay, and a level label beside it.
#include <cstddef>
#include <cstdint>

#include "ui/control.h"

namespace units {
class Unit;
}

namespace ui {

class CharacterPanel;

constexpr uint32_t kMsgSpendTalentPoint = 67;
constexpr uint32_t kMsgSpendMasteryPoint = 68;
constexpr size_t kTalentTooltipCapacity = 4096;

struct TalentIcon {
  uint16_t icon;
  int32_t spellId;
  bool offered;
  uint16_t levelLabel;
};

struct TalentTree {
  const TalentIcon* icons;
  size_t count;
  uint16_t pointsLabel;
  uint16_t closePicture;
  bool mastery;
};

// The tree a view shows; null for a view without one.
const TalentTree* talentTree(int32_t screenId, bool warrior);

// Grey overlays and label colours, once when the controls exist.
void setUpTalentControls(CharacterPanel& panel);
// Per frame: the points line, and each icon grey or available with its level.
void refreshTalentView(CharacterPanel& panel, const units::Unit* player);
// A left press; false lets it fall through to the panel.
bool talentViewPress(CharacterPanel& panel, ControlPoint position);
// The measured text grown by 5 (10 at the bottom), moved to end 2 inside the
// screen, and no wider than half of it (the left edge moves).
ControlRect placeTalentTooltip(const ControlRect& measured, int32_t width, int32_t height);
// The box of a talent or mastery tooltip at the cursor, inside the configured screen.
ControlRect talentTooltipRect(const char16_t* text, ControlPoint cursor);
void drawTalentTooltips(CharacterPanel& panel);

}  // namespace ui

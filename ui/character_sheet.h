#pragma once
// The character sheet (view 14 of the character panel): name, class, level,
// attributes, ratings and resistances of the player's unit, and the buttons
// that spend attribute points through message 66.
#include <string>

#include "ui/control.h"

namespace units {
class Unit;
}

namespace ui {

class Screen;

constexpr uint32_t kMsgSpendAttributePoint = 66;

// Fonts, colours and button textures of the sheet's controls.
void setUpCharacterSheetControls(Screen& panel);
// The sheet's labels from the unit; nothing without one.
void refreshCharacterSheet(Screen& panel, const units::Unit* player);
// A left press: the close mark or a spend button; false when it hit neither.
bool characterSheetPress(Screen& panel, ControlPoint position);
// The sheet's own tooltip of a control, null for none.
const char16_t* characterSheetTooltip(uint16_t controlId);
// "%2.0f - %2.0f" of a damage range, each end rounded half up.
std::u16string damageRangeText(float minimum, float maximum);
// The class word of a unit type, null for the types without one.
const char16_t* classWord(int32_t unitTypeId);
void drawCharacterSheetTooltips(Screen& panel);

}  // namespace ui

#pragma once
// The inventory tab (view 16 of the character panel): the twelve equipment
// slots, the sixteen pack slots and the gold of the player's unit. Every
// move is a message to the local client; the slots show the containers
// again on the next frame.
#include <cstdint>
#include <string>

#include "ui/control.h"

namespace units {
class Unit;
}

namespace ui {

class Screen;
class CharacterPanel;

constexpr uint32_t kMsgUseQuickItem = 49;
constexpr uint32_t kMsgInsertSocketGem = 64;
constexpr uint32_t kMsgPlaceHeldItem = 76;
constexpr uint32_t kMsgSwapHeldItem = 77;
constexpr uint32_t kMsgSellItem = 106;
constexpr int32_t kGemKind = 27;
constexpr int32_t kGoldKind = 31;
constexpr size_t kMaxItemDescription = 2048;

// The control of a container; 211 for any other number.
int32_t containerControlId(int32_t container);
// The container of a control; 12 for any control outside 199..226.
int32_t controlContainer(int32_t controlId);
bool isPackControl(int32_t controlId);
// The first item of pack container 12 + index, -1 when it is empty.
int32_t backpackItemAt(const units::Unit& unit, int32_t packIndex);
// Same base kind, unit type and seven affixes; false when either names no unit.
bool areItemsAlike(int32_t itemA, int32_t itemB);

void setUpInventoryControls(Screen& panel);
// Slots, gold and the no-drop marker from the unit; nothing without one.
void refreshInventoryTab(Screen& panel, const units::Unit* player);
// A left (0) or right (3) press; false when it hit none of the view's controls.
bool inventoryPress(CharacterPanel& panel, uint32_t event, ControlPoint position);
// The tooltip text of a control, empty for none; with the merchant's offer while the shop is open.
std::u16string inventoryTooltipText(const Screen& panel, uint16_t controlId, bool shopOpen);
// The icons of the units the item slots lo..hi hold.
void drawItemSlotIcons(const Screen& screen, uint16_t lo, uint16_t hi);
// Icons, stack counts, tooltips and sockets.
void drawInventoryOverlay(CharacterPanel& panel);
// The item's three socket squares left of the corner.
void drawItemSockets(const CharacterPanel& panel, const units::Unit& item, ControlPoint corner);

}  // namespace ui

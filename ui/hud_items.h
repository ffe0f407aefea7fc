#pragma once
// What the heads-up display and the tray read of the player's items, through
// what the unit table offers: the first item of a container, how many a pack
// slot holds, and which items the tray may show.
#include <cstdint>

namespace units {
class Unit;
}

namespace ui {

constexpr uint32_t kWeaponContainer = 6;
constexpr uint32_t kFirstPackContainer = 12;
constexpr int32_t kPackContainerCount = 16;
constexpr int32_t kThrowingWeaponKind = 12;

// The first item of the container; null when it is empty or names no unit.
units::Unit* firstItemIn(const units::Unit& holder, uint32_t container);
// The pack slot 0..15's first item.
units::Unit* packItem(const units::Unit& holder, int32_t slot);
// How many items the pack slot holds.
uint32_t packStackCount(const units::Unit& holder, int32_t slot);
// The pack's items of the same unit type as the item.
uint32_t countItemsStackingWith(const units::Unit& holder, const units::Unit& item);
// Potions and scrolls (kinds 21..26): what the quick-item tray shows.
bool isQuickUsable(const units::Unit& item);
// The equipped weapon's charges shown beside its icon; 0 shows none.
uint32_t shownWeaponCharges(const units::Unit& holder);
// The weapon in the weapon container has a positive thrown attack.
bool canFireActiveWeapon(const units::Unit& holder);

}  // namespace ui

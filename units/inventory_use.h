#pragma once
// Using what the inventory holds: weapon sets, potions, scrolls, the quick
// item and identification.
#include <cstdint>

namespace units {

class Unit;

inline constexpr int32_t kHealthPotionType = 71;
inline constexpr int32_t kStaminaPotionType = 72;
inline constexpr int32_t kManaPotionType = 73;
inline constexpr int32_t kRejuvenationPotionType = 74;
inline constexpr int32_t kIdentifyScrollType = 82;
inline constexpr int32_t kMasteryScrollType = 83;
inline constexpr int32_t kCharPointsScrollType = 84;
inline constexpr int32_t kNoPotionSound = 2;

// The weapon and off-hand change places with the spare set on the back.
void swapWeaponSets(Unit& player);
// False when refused (its pool is nearly full) or the item is no potion;
// a drunk potion is released.
bool drinkPotion(Unit& drinker, int32_t itemId);
void drinkHealthPotion(Unit& player);
void drinkManaPotion(Unit& player);
// True when the last charge was used and the scroll released.
bool readScroll(Unit& reader, int32_t itemId);
bool applyQuickItem(Unit& user, int32_t itemId);
// The first item of the pack slot, once the quick-use cooldown ran out.
void useQuickItem(Unit& player, int32_t packSlot);
// Uses one charge of the first identify scroll carried; false without one.
bool useIdentifyScroll(Unit& unit);
// Every carried item, without messages.
void identifyAllItems(Unit& unit);

}  // namespace units

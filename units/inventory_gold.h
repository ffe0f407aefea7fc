#pragma once
// Gold, trade, sockets, theft and requested items of a unit's inventory.
#include <cstdint>

namespace units {

class Unit;
struct EffectRecord;

inline constexpr int32_t kCoinSound = 1;

// 0 for a unit without inventory.
uint32_t unitGold(const Unit& unit);
// With a coin sound; only for units with inventory.
void addGold(Unit* unit, int32_t amount);
// False, and nothing taken, when the gold does not reach the amount.
bool takeGold(Unit& unit, uint32_t amount);
// Pays the price for a copy of the effect.
void buyEffect(Unit& unit, int32_t price, const EffectRecord& effect);
// The pile's amount joins the unit's gold once, reported once.
void takeGoldItem(Unit& unit, int32_t goldId, bool release);
void pickUpGold(Unit& player, int32_t goldId);
// The open trade cabinet's price joins the gold; an item it refuses is kept.
void sellItemToMerchant(Unit& seller, int32_t itemId);
// Only a ware of the open cabinet's stock is bought.
void buyItemFromMerchant(Unit& buyer, int32_t itemId, int32_t price);
void takeItemFromContainer(Unit& taker, int32_t holderId, int32_t itemId);
// Sets the gem into the item's first free socket; false when none is free.
bool insertSocketGem(Unit& item, int32_t gemId);
// The thief takes the first item of a random pack container; -1 when the pack is empty.
int32_t stealRandomPackItem(Unit& robbed, Unit& thief);
// Asks for an item of the type in the carrier's inventory; values are the
// stack count and the seven affix ids.
void requestItemForUnit(Unit* carrier, int32_t unitType, const int32_t values[8]);

}  // namespace units

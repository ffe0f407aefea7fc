#pragma once
// What a trade cabinet asks for an item and what it pays for one.
#include <cstdint>

namespace units {

class Unit;

// Base price and price per level above 1 of an item kind; false for kinds
// without a price (gold, props, creatures).
bool merchantPriceRow(int32_t unitKind, uint32_t& base, uint32_t& perLevel);

// Ids naming no unit price 0; a level below 1 prices as level 1.
uint32_t merchantPrice(int32_t itemId);
uint32_t merchantPrice(const Unit& item);
// 0: the cabinet does not buy it.
uint32_t merchantSellPrice(int32_t itemId);

}  // namespace units

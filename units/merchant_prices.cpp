/*
 * Prices an item from its kind, level, identified flag and affixes, and derives what a cabinet
 * pays from that price. Each call computes afresh, so a caller that needs a lasting price must
 * store it.
 */
#include "units/merchant_prices.h"

#include "database/dbase.h"
#include "database/spell_record.h"
#include "units/unit.h"
#include "units/unit_table.h"

namespace units {

namespace {

struct PriceRow {
  uint32_t base;
  uint32_t perLevel;
};

// By unit kind kSword (0) .. kTreasure (29).
constexpr PriceRow kPrices[30] = {
    {10, 3}, {10, 3}, {20, 3}, {15, 3}, {10, 3}, {15, 3}, {10, 3},  {10, 3}, {10, 3}, {15, 3},
    {10, 3}, {15, 3}, {5, 3},  {20, 3}, {30, 3}, {10, 3}, {20, 3},  {30, 3}, {10, 3}, {10, 3},
    {30, 3}, {10, 0}, {10, 0}, {10, 0}, {25, 0}, {10, 3}, {100, 3}, {50, 0}, {10, 0}, {200, 0},
};

constexpr float kLowestIdentifiedPrice = 4.0f;

}  // namespace

// The outputs are written only on success; merchantPrice sets them to 0 beforehand.
bool merchantPriceRow(int32_t unitKind, uint32_t& base, uint32_t& perLevel) {
  if (unitKind < 0 || unitKind >= 30) return false;
  base = kPrices[unitKind].base;
  perLevel = kPrices[unitKind].perLevel;
  return true;
}

uint32_t merchantPrice(const Unit& item) {
  const database::Dbase& db = database::gDatabase();
  database::UnitKind kind = database::UnitKind::kNone;
  db.unitKindById(kind, item.spawn.unitTypeId);
  uint32_t base = 0;
  uint32_t perLevel = 0;
  if (!merchantPriceRow(static_cast<int32_t>(kind), base, perLevel)) return 0;
  // Raising the level to 1 keeps the unsigned level - 1 from wrapping. Kind 2 at level 5 costs 20
  // + 4 * 3 = 32.
  const uint32_t level = item.spawn.level < 1 ? 1u : static_cast<uint32_t>(item.spawn.level);
  float price = static_cast<float>(base + (level - 1) * perLevel);
  // Unidentified items return before affixes or the floor of 4 apply: 32 becomes 25.6, cut to 25.
  if (!item.spawn.identified) return static_cast<uint32_t>(0.8f * price);
  for (int32_t affix : item.spawn.affixIds) {
    if (affix == -1) continue;
    const database::SpellRecord* spell = db.spellById(affix);
    // Despite its name the field is used as a plain factor: 1.5 raises 32 to 48. Several affixes
    // multiply together, and one without a spell record changes nothing.
    price *= spell ? spell->pricemodpercent : 1.0f;
  }
  if (price < kLowestIdentifiedPrice) price = kLowestIdentifiedPrice;
  return static_cast<uint32_t>(price);
}

uint32_t merchantPrice(int32_t itemId) {
  const Unit* item = gUnitTable().unitAt(itemId);
  return item ? merchantPrice(*item) : 0;
}

uint32_t merchantSellPrice(int32_t itemId) {
  return static_cast<uint32_t>(0.45f * static_cast<float>(merchantPrice(itemId)));
}

}  // namespace units

/*
 * Runs a trade cabinet's shop. Opening it pauses the cabinet's restock countdown and puts up the
 * inventory and shop screens; closing it lets the countdown go on. Stock entries pair an item id
 * with the price worked out when the item arrived, and stockItemPrice reads that record instead of
 * pricing again. A restock releases the old wares and asks the loot generator for new ones, group
 * by group.
 */
#include "units/merchant_cabinet.h"

#include "core/random_channels.h"
#include "units/loot_generator.h"
#include "units/merchant_prices.h"
#include "units/merchant_restock.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr int32_t kWarningSound = 2;
constexpr int32_t kEquipSound = 3;

// A do-nothing stand-by that keeps gScreens from ever being null, so callers need no check.
// Installed screens are borrowed, not owned, and must outlive their use here.
ShopScreens gNoScreens;
ShopScreens* gScreens = &gNoScreens;

struct RestockGroup {
  int32_t group;
  int32_t fewest;
  int32_t most;
};

// The counts add up to 22 wares at the fewest and 47 at the most. Row order is also draw order, so
// moving a row changes what a seed yields.
constexpr RestockGroup kRestockGroups[] = {
    {437, 3, 5}, {433, 4, 8}, {438, 3, 6}, {434, 2, 4}, {71, 3, 5},
    {73, 2, 4},  {72, 1, 3},  {439, 2, 4}, {440, 2, 5}, {432, 0, 3},
};

// Falls back to 1 without a player or with a level below 1, so that the unsigned level - 1 in the
// restock cannot wrap.
uint32_t playerBaseLevel() {
  const Unit* player = gUnitTable().unitAt(unitServices().localPlayerId());
  return player && player->spawn.level >= 1 ? static_cast<uint32_t>(player->spawn.level) : 1u;
}

}  // namespace

bool ShopScreens::isScreenOpen(int32_t) const { return false; }
void ShopScreens::pushScreen(int32_t) {}
void ShopScreens::popScreen(int32_t) {}
void ShopScreens::setShopMerchant(int32_t) {}
ShopScreens& shopScreens() { return *gScreens; }
void setShopScreens(ShopScreens* screens) { gScreens = screens ? screens : &gNoScreens; }

void openTradeCabinet(TradeCabinetUnit& cabinet) {
  ShopScreens& screens = shopScreens();
  // Using a cabinet while the shop is up shuts it. The screens are popped here because
  // closeTradeCabinet leaves them alone.
  if (screens.isScreenOpen(ShopScreens::kShopScreen)) {
    screens.popScreen(ShopScreens::kInventoryScreen);
    screens.popScreen(ShopScreens::kShopScreen);
    closeTradeCabinet(cabinet);
    return;
  }
  cabinet.open = 1;
  pauseRestock(cabinet.unitId);
  if (!screens.isScreenOpen(ShopScreens::kInventoryScreen)) screens.pushScreen(ShopScreens::kInventoryScreen);
  screens.setShopMerchant(cabinet.unitId);
  screens.pushScreen(ShopScreens::kShopScreen);
  playUnitAudible(&cabinet, kWarningSound, 0);
}

void closeTradeCabinet(TradeCabinetUnit& cabinet) {
  cabinet.open = 0;
  resumeRestock(cabinet.unitId);
}

uint32_t stockItemPrice(const TradeCabinetUnit& cabinet, int32_t itemId) {
  for (uint32_t i = 0; i < cabinet.stock.count; ++i)
    if (cabinet.stock.items[i].itemId == itemId) return cabinet.stock.items[i].price;
  return 0;
}

void addStockItem(TradeCabinetUnit* cabinet, int32_t itemId) {
  if (cabinet) core::appendToArray(cabinet->stock, StockEntry{merchantPrice(itemId), itemId});
}

void removeStockItem(TradeCabinetUnit& cabinet, int32_t itemId) {
  for (uint32_t i = 0; i < cabinet.stock.count; ++i) {
    if (cabinet.stock.items[i].itemId != itemId) continue;
    // Only the first match goes, and the unit itself is not released. The loop ends here because
    // the array has just changed under the index.
    core::removeArrayAt(cabinet.stock, i);
    return;
  }
}

int32_t sellItemToCabinet(TradeCabinetUnit& cabinet, int32_t itemId) {
  // An item priced 32 pays 14 and joins the stock at 32. Handing over the gold is left to the
  // caller, which gets the sum back.
  const uint32_t paid = merchantSellPrice(itemId);
  if (paid == 0) return 0;
  core::appendToArray(cabinet.stock, StockEntry{merchantPrice(itemId), itemId});
  playUnitAudible(gUnitTable().unitAt(itemId), kEquipSound, 0);
  return static_cast<int32_t>(paid);
}

void releaseStock(TradeCabinetUnit& cabinet) {
  for (uint32_t i = 0; i < cabinet.stock.count; ++i) {
    int32_t id = cabinet.stock.items[i].itemId;
    gUnitTable().releaseUnit(id);
  }
  cabinet.stock.count = 0;
}

void restockTradeCabinet(TradeCabinetUnit& cabinet) {
  releaseStock(cabinet);
  const uint32_t level = playerBaseLevel();
  core::RandomChannels& rc = core::gRandomChannels();
  int32_t counts[std::size(kRestockGroups)];
  // All ten counts are drawn before the first ware is made, since the wares draw from the same
  // Items channel; interleaving them would change the loot a seed gives.
  for (size_t g = 0; g < std::size(kRestockGroups); ++g)
    counts[g] = rc.randomInt(core::kRandomItems, kRestockGroups[g].fewest, kRestockGroups[g].most);
  LootGenerator& loot = gLootGenerator();
  for (size_t g = 0; g < std::size(kRestockGroups); ++g) {
    for (int32_t n = 0; n < counts[g]; ++n) {
      // The bounds are 4 and 6 for player level 5, and 0 and 2 for level 1.
      const uint32_t wareLevel = rc.randomUnsigned(core::kRandomItems, level - 1, level + 1);
      loot.stockMerchantItem(cabinet.unitId, wareLevel, kRestockGroups[g].group);
    }
  }
}

void TradeCabinetUnit::unloadUnitResources(bool keepSounds) {
  PropUnit::unloadUnitResources(keepSounds);
  // Stock that is due for replacement is released outright; otherwise the wares stay in stock and
  // only unload their resources.
  if (isRestockDue(unitId)) {
    releaseStock(*this);
    return;
  }
  for (uint32_t i = 0; i < stock.count; ++i) {
    if (Unit* ware = gUnitTable().unitAt(stock.items[i].itemId)) ware->unloadUnitResources(keepSounds);
  }
}

// The restock list names cabinets by unit; anything else is left alone.
void restockTradeCabinet(Unit& cabinet) {
  // The cast result has the derived type, so this picks the TradeCabinetUnit overload and does not
  // call itself.
  if (auto* trade = dynamic_cast<TradeCabinetUnit*>(&cabinet)) restockTradeCabinet(*trade);
}

}  // namespace units

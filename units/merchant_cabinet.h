#pragma once
// A trade cabinet's shop: opening and closing it, its stock with the prices
// recorded at arrival, buying from the player, and the restock.
#include <cstdint>

namespace units {

class TradeCabinetUnit;

// The inventory (16) and shop (23) screens, installed by the front end.
class ShopScreens {
 public:
  static constexpr int32_t kInventoryScreen = 16;
  static constexpr int32_t kShopScreen = 23;
  virtual ~ShopScreens() = default;
  virtual bool isScreenOpen(int32_t screen) const;
  virtual void pushScreen(int32_t screen);
  virtual void popScreen(int32_t screen);
  virtual void setShopMerchant(int32_t cabinetId);
};
ShopScreens& shopScreens();
void setShopScreens(ShopScreens* screens);  // null: nothing opens

void openTradeCabinet(TradeCabinetUnit& cabinet);
void closeTradeCabinet(TradeCabinetUnit& cabinet);
// 0 for an item not in the stock.
uint32_t stockItemPrice(const TradeCabinetUnit& cabinet, int32_t itemId);
// A ware arrived: it joins the stock at its price now (also in units/unit_seams.h).
void addStockItem(TradeCabinetUnit* cabinet, int32_t itemId);
void removeStockItem(TradeCabinetUnit& cabinet, int32_t itemId);
// The price paid to the player; 0 refuses the item and leaves the stock as it is.
int32_t sellItemToCabinet(TradeCabinetUnit& cabinet, int32_t itemId);
// Releases the whole stock.
void releaseStock(TradeCabinetUnit& cabinet);
// Ten counts of the groups, then one level per ware around the player's
// base level (at least 1).
void restockTradeCabinet(TradeCabinetUnit& cabinet);

}  // namespace units

#pragma once
// The shop screen (screen 23).
#include <cstdint>

namespace ui {

class ShopScreen {
 public:
  // Puts the item into the shown merchant's stock; its price, 0 when refused.
  uint32_t addItemToShopStock(int32_t itemId);

  // Until the shop lands: what the merchant pays for any item (0: refused).
  uint32_t standInPrice = 0;
};

ShopScreen& gShopScreen();

}  // namespace ui

#include "ui/shop_screen.h"

#include "core/call_trace.h"

namespace ui {

ShopScreen& gShopScreen() {
  static ShopScreen screen;
  return screen;
}

uint32_t ShopScreen::addItemToShopStock(int32_t itemId) {
  core::recordCallf("addItemToShopStock %d", itemId);
  return standInPrice;
}

}  // namespace ui

#pragma once
// The shop screen (screen 23): the stock of one merchant's trade cabinet on
// the left half, beside the inventory view. Buying and selling are messages
// to the local client; the trade operations call back here to change the stock.
#include <cstdint>
#include <string>

#include "ui/screen.h"

namespace units {
class TradeCabinetUnit;
}

namespace ui {

constexpr int32_t kShopScreenId = 23;
constexpr int32_t kShopSlotCount = 42;
constexpr uint32_t kMsgSellHeldItem = 78;
constexpr uint32_t kMsgBuyItem = 107;

class ShopScreen : public Screen {
 public:
  ShopScreen();
  uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable) override;
  bool create() override;
  void open() override;
  void beginClose() override;
  void closed() override;
  bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool onMouse(uint32_t event, ControlPoint position) override;
  bool draw() override;
  void inputFocus(bool hasFocus) override;

  // The stock side of a sale: the cabinet's price, 0 when it refuses; the
  // item is identified either way.
  uint32_t addItemToShopStock(int32_t itemId);
  // The stock side of a purchase; false when the stock holds no such item.
  bool removeItemFromShopStock(int32_t itemId);
  void refreshShopSlots();
  // The price recorded with the item in the shown stock, 0 when none.
  uint32_t shopPrice(int32_t itemId) const;
  // A slot's tooltip against the gold: the description and the price line.
  std::u16string stockTooltipText(uint16_t controlId, uint32_t gold) const;
  units::TradeCabinetUnit* cabinet() const;

  int32_t merchantId = -1;

 private:
  void closeWithInventory();
};

// The screen in slot 23; before the screens exist a stand-by that is never shown.
ShopScreen& gShopScreen();

}  // namespace ui

#pragma once
// The trade cabinet's view of the screen manager: the inventory (16) and
// shop (23) screens, and the cabinet the shop shows.
#include "units/merchant_cabinet.h"

namespace app {

class GameShopScreens : public units::ShopScreens {
 public:
  bool isScreenOpen(int32_t screen) const override;
  void pushScreen(int32_t screen) override;
  void popScreen(int32_t screen) override;
  void setShopMerchant(int32_t cabinetId) override;
};

GameShopScreens& gameShopScreens();

}  // namespace app

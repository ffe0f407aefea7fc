// The trade cabinet through the game's screens: using it shows the real
// inventory and shop for it, using it again or closing the shop any other
// way lets its restock countdown run again.
#include "app/game_shop_screens.h"

#include <gtest/gtest.h>

#include "app/game_client.h"
#include "tests/app/app_world.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/merchant_restock.h"
#include "units/unit_kinds.h"

namespace {

constexpr int32_t kInventory = 16, kShop = 23;

struct ShopWorld : app_test::AppWorld {
  app::GameClient client;  // installs the screens
  units::TradeCabinetUnit* cabinet = new units::TradeCabinetUnit(9, 50, 1);
  ShopWorld() {
    app_test::TableUnits::make(9, cabinet);
    ui::gScreenManager().createScreens();
  }
  ~ShopWorld() override {
    ui::gScreenManager().destroyScreens();
    units::clearMerchantRestockList();
  }
  static bool open(int32_t screen) { return ui::gScreenManager().isScreenOpen(screen); }
  bool paused() const { return units::gMerchantRestockList().find(9)->paused != 0; }
};

TEST(GameShopScreens, UsingTheCabinetTwiceOpensThenClosesTheShopAndInventory) {
  ShopWorld w;
  units::openTradeCabinet(*w.cabinet);
  EXPECT_TRUE(w.open(kInventory));
  EXPECT_TRUE(w.open(kShop));
  EXPECT_EQ(ui::gShopScreen().merchantId, 9);
  EXPECT_TRUE(w.paused());

  units::openTradeCabinet(*w.cabinet);
  EXPECT_FALSE(w.open(kShop));
  EXPECT_EQ(w.cabinet->open, 0u);
  EXPECT_FALSE(w.paused());
}

TEST(GameShopScreens, ClosingTheShopItselfResumesTheRestock) {
  ShopWorld w;
  units::openTradeCabinet(*w.cabinet);
  ASSERT_TRUE(w.paused());
  ui::gScreenManager().popScreen(kShop, true);
  EXPECT_FALSE(w.open(kShop));
  EXPECT_EQ(w.cabinet->open, 0u);
  EXPECT_FALSE(w.paused()) << "a shop closed by its own key would otherwise never restock";
}

}  // namespace

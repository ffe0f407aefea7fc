/*
 * Forwards each question and change straight to the global screen manager or shop screen; the one
 * object that gameShopScreens() makes on its first call keeps no state of its own.
 */
#include "app/game_shop_screens.h"

#include "ui/screen_manager.h"
#include "ui/shop_screen.h"

namespace app {

bool GameShopScreens::isScreenOpen(int32_t screen) const { return ui::gScreenManager().isScreenOpen(screen); }
void GameShopScreens::pushScreen(int32_t screen) { ui::gScreenManager().pushScreen(screen); }
void GameShopScreens::popScreen(int32_t screen) { ui::gScreenManager().popScreen(screen, false); }
void GameShopScreens::setShopMerchant(int32_t cabinetId) { ui::gShopScreen().merchantId = cabinetId; }

GameShopScreens& gameShopScreens() {
  static GameShopScreens screens;
  return screens;
}

}  // namespace app

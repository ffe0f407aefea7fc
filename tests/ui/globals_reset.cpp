// ui's globals as a fresh process has them.
#include "core/ptr_array.h"
#include "tests/support/headless_world.h"
#include "ui/help_texts.h"
#include "ui/hud_screen.h"
#include "ui/input_map.h"
#include "ui/input_seams.h"
#include "ui/interface_clock.h"
#include "ui/load_game_screen.h"
#include "ui/message_list.h"
#include "ui/notice_list.h"
#include "ui/panel_client_seams.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"

namespace {
// Hands a static GlobalReset object one function that puts the interface's globals back to their
// starting state: new managers and clock, null seams, no merchant, and empty message, notice and
// help lists.
const testing_support::GlobalReset reset([] {
  ui::gScreenManager() = ui::ScreenManager();
  ui::gInputMap() = ui::InputMap();
  ui::setInputSeams(nullptr);
  ui::gShopScreen().merchantId = -1;
  ui::setPanelClientSeams(nullptr);
  ui::setSavedGameLoader(nullptr);
  ui::resetHudStandby();
  ui::editorMode = false;
  ui::gInterfaceClock() = ui::InterfaceClock();
  ui::clearMessages();
  ui::clearNotices();
  ui::setNoticeDrawer(nullptr);
  // A game started without a reset keeps its help entries.
  auto& help = ui::gHelpTexts();
  // The entries are deleted first because their pointers live in the storage that the next call
  // releases.
  for (uint32_t i = 0; i < help.count; ++i) delete help.items[i];
  core::freeArrayStorage(help);
});
}  // namespace

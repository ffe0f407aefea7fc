/*
 * Runs the window of a merchant: 42 picture slots mirror the stock of the cabinet unit named by
 * merchantId, and clicks become buy and sell messages sent through the unit client. merchantId has
 * to be set before open, which fills the slots from it, and closed clears it again. Changes to the
 * stock go through addItemToShopStock and removeItemFromShopStock, which refill the slots
 * afterwards. With no cabinet the slots are empty and prices are 0. The inventory screen works
 * alongside, so mouse events over it are passed on and both close together.
 */
#include "ui/shop_screen.h"

#include <cstdio>
#include <iterator>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "ui/character_panel.h"
#include "ui/inventory_tab.h"
#include "ui/panel_client_seams.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "ui/tooltip_box.h"
#include "units/inventory_gold.h"
#include "units/item_names.h"
#include "units/merchant_cabinet.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_kinds.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui {

namespace {

// Every slot is 50 wide and 52 high in layout units: slot 1 at 36, 158 ends at 86, 210. The ids
// run 1 to 42 in rows of seven and double as stock positions, so they must stay without gaps.
#define SHOP_SLOT(i, l, t) \
  { i, 11, 0, l, t, (l) + 50, (t) + 52, nullptr, nullptr }
const LayoutRecord kShopLayout[] = {
    {44, 9, 0, 0, 0, 518, 670, nullptr, nullptr},
    {43, 6, 0, 23, 616, 48, 639, u"Close", nullptr},
    SHOP_SLOT(1, 36, 158),
    SHOP_SLOT(2, 97, 157),
    SHOP_SLOT(3, 157, 159),
    SHOP_SLOT(4, 217, 158),
    SHOP_SLOT(5, 279, 160),
    SHOP_SLOT(6, 340, 159),
    SHOP_SLOT(7, 399, 159),
    SHOP_SLOT(8, 38, 218),
    SHOP_SLOT(9, 100, 221),
    SHOP_SLOT(10, 158, 219),
    SHOP_SLOT(11, 219, 221),
    SHOP_SLOT(12, 282, 221),
    SHOP_SLOT(13, 339, 219),
    SHOP_SLOT(14, 401, 221),
    SHOP_SLOT(15, 38, 282),
    SHOP_SLOT(16, 99, 280),
    SHOP_SLOT(17, 157, 281),
    SHOP_SLOT(18, 218, 280),
    SHOP_SLOT(19, 277, 281),
    SHOP_SLOT(20, 339, 281),
    SHOP_SLOT(21, 397, 282),
    SHOP_SLOT(22, 36, 341),
    SHOP_SLOT(23, 97, 339),
    SHOP_SLOT(24, 157, 342),
    SHOP_SLOT(25, 216, 342),
    SHOP_SLOT(26, 278, 341),
    SHOP_SLOT(27, 337, 341),
    SHOP_SLOT(28, 397, 343),
    SHOP_SLOT(29, 38, 401),
    SHOP_SLOT(30, 99, 401),
    SHOP_SLOT(31, 158, 400),
    SHOP_SLOT(32, 216, 402),
    SHOP_SLOT(33, 279, 401),
    SHOP_SLOT(34, 337, 399),
    SHOP_SLOT(35, 397, 399),
    SHOP_SLOT(36, 37, 460),
    SHOP_SLOT(37, 99, 462),
    SHOP_SLOT(38, 156, 459),
    SHOP_SLOT(39, 216, 460),
    SHOP_SLOT(40, 276, 459),
    SHOP_SLOT(41, 337, 461),
    SHOP_SLOT(42, 397, 461),
};
#undef SHOP_SLOT
static_assert(std::size(kShopLayout) == 44);

// Stands in while the manager has no shop screen, so gShopScreen can always answer a reference.
// What is set on it does not carry over to the screen made later.
ShopScreen& standbyShop() {
  static ShopScreen screen;
  return screen;
}

units::Unit* unitAt(int32_t id) { return id < 0 ? nullptr : units::gUnitTable().unitAt(id); }

}  // namespace

ShopScreen& gShopScreen() {
  if (auto* shop = dynamic_cast<ShopScreen*>(gScreenManager().screenById(kShopScreenId))) return *shop;
  return standbyShop();
}

ShopScreen::ShopScreen() { noFade = 1; }

uint32_t ShopScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kShopScreenId;
  if (outTable) *outTable = kShopLayout;
  return static_cast<uint32_t>(std::size(kShopLayout));
}

bool ShopScreen::create() {
  if (created) return true;
  if (!createFromLayout()) return false;
  if (PictureControl* background = asPicture(findControl(44))) {
    background->setHiddenDisabled(false, true);
    background->setTexture(u"ui-buysell.tex");
    background->texU = 0.6640625f;
    background->texV = 0.90625f;
  }
  // The close button is not drawn by its control, yet onMouse still tests clicks against it.
  if (PictureControl* close = asPicture(findControl(43))) close->notDrawn = 1;
  for (uint16_t id = 1; id <= kShopSlotCount; ++id)
    if (PictureControl* slot = asPicture(findControl(id))) slot->viewBackground = 0;
  // The base tooltips are off because draw makes its own, with the price in them.
  noTooltips = 1;
  return true;
}

// Looked up afresh on each call, so no pointer outlives the unit. Null when no merchant is set,
// the unit is gone or it is not a trade cabinet.
units::TradeCabinetUnit* ShopScreen::cabinet() const {
  return dynamic_cast<units::TradeCabinetUnit*>(unitAt(merchantId));
}

uint32_t ShopScreen::addItemToShopStock(int32_t itemId) {
  units::TradeCabinetUnit* shop = cabinet();
  // The sale comes before the item is marked identified below, so the payment is settled on the
  // item as it was handed over. A negative payment is answered as 0.
  const int32_t paid = shop ? units::sellItemToCabinet(*shop, itemId) : 0;
  const uint32_t price = paid > 0 ? static_cast<uint32_t>(paid) : 0u;
  if (units::Unit* item = unitAt(itemId)) item->spawn.identified = 1;
  refreshShopSlots();
  return price;
}

bool ShopScreen::removeItemFromShopStock(int32_t itemId) {
  units::TradeCabinetUnit* shop = cabinet();
  const uint32_t before = shop ? shop->stock.count : 0;
  if (shop) units::removeStockItem(*shop, itemId);
  // Success is read from the count: 5 falling to 4 means removed, while an item not in stock
  // leaves 5 and answers false.
  const bool removed = shop && shop->stock.count < before;
  refreshShopSlots();
  return removed;
}

void ShopScreen::refreshShopSlots() {
  const units::TradeCabinetUnit* shown = cabinet();
  for (uint16_t id = 1; id <= kShopSlotCount; ++id) {
    PictureControl* slot = asPicture(findControl(id));
    if (!slot) continue;
    slot->unit = -1;
    slot->viewBackground = 1;
    // Slot ids start at 1 and stock at 0. A stock of 3 fills slots 1 to 3 and leaves the rest at
    // -1; items past the 42nd are not shown.
    if (shown && id <= shown->stock.count) {
      const int32_t itemId = shown->stock.items[id - 1].itemId;
      // An item whose unit no longer exists leaves its slot empty, and later items do not move up.
      slot->unit = unitAt(itemId) ? itemId : -1;
    }
  }
}

uint32_t ShopScreen::shopPrice(int32_t itemId) const {
  const units::TradeCabinetUnit* shown = cabinet();
  return shown ? units::stockItemPrice(*shown, itemId) : 0;
}

// An empty answer means no tooltip: the control is not a slot, or the slot holds no item.
std::u16string ShopScreen::stockTooltipText(uint16_t controlId, uint32_t gold) const {
  if (controlId < 1 || controlId > kShopSlotCount) return {};
  const PictureControl* slot = dynamic_cast<const PictureControl*>(findControl(controlId));
  const units::Unit* item = slot ? unitAt(slot->unit) : nullptr;
  if (!item) return {};
  char16_t description[kMaxItemDescription] = {};
  units::describeItem(*item, description, std::size(description), false);
  const uint32_t price = shopPrice(slot->unit);
  char line[96];
  // Yellow when the gold suffices and red when it does not, by the same comparison as the purchase
  // in onMouse: with 100 gold, a price of 100 is yellow and can be bought.
  std::snprintf(line, sizeof line,
                price <= gold ? "\n<color:1,1,0>Price : %ld gold</color>" : "\n<color:1,0,0>Price : %ld gold</color>",
                static_cast<long>(price));
  return description + platform::utf8ToUtf16(line);
}

void ShopScreen::open() {
  // The base goes first because the controls are built on the first open, and refreshShopSlots
  // needs them.
  Screen::open();
  panelClientSeams().setMovementAllowed(false);
  refreshShopSlots();
}

void ShopScreen::beginClose() {
  Screen::beginClose();
  panelClientSeams().setMovementAllowed(true);
}

void ShopScreen::closed() {
  Screen::closed();
  // However the shop closes, the cabinet's restock countdown runs again.
  if (units::TradeCabinetUnit* shop = cabinet()) units::closeTradeCabinet(*shop);
  // Cleared last, since cabinet above finds the unit through it.
  merchantId = -1;
}

void ShopScreen::inputFocus(bool) { hoverTime = 0.0f; }

// Neither pop is forced, and one for a screen that is not open does nothing.
void ShopScreen::closeWithInventory() {
  gScreenManager().popScreen(kShopScreenId, false);
  gScreenManager().popScreen(kInventoryScreen, false);
}

bool ShopScreen::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // While fading out the shop consumes nothing, so the key goes on to the screens below.
  if (fadeMode == kFadingOut) return false;
  if ((message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE) ||
      (message == platform::WM_CHAR && wParam == u' ')) {
    closeWithInventory();
    return true;
  }
  return Screen::onKey(window, message, wParam, lParam);
}

// Event 0 is tried in a fixed order: the close button, then an item held on the cursor, then the
// stock slots. What is left falls to the background, the inventory and last the base screen.
bool ShopScreen::onMouse(uint32_t event, ControlPoint position) {
  if (fadeMode == kFadingOut) return false;
  Screen* inventory = gScreenManager().screenById(kInventoryScreen);
  const bool onInventory =
      inventory && gScreenManager().isScreenOpen(kInventoryScreen) && inventory->controlUnderPoint(position) != nullptr;
  if (event == 0) {
    if (Control* close = findControl(43); close && close->clickTest(position, false)) {
      closeWithInventory();
      return true;
    }
    units::UnitClientSlots* client = units::unitClientSlots();
    // A held item is sold when dropped on the shop and handled by the inventory when dropped
    // there. Anywhere else the click is still consumed, so it cannot also buy from a slot or reach
    // another screen.
    if (units::unitServices().heldItem() >= 0) {
      if (controlUnderPoint(position)) {
        if (client) client->sendCommand(kMsgSellHeldItem);
      } else if (onInventory) {
        inventory->onMouse(0, position);
      }
      return true;
    }
    for (uint16_t id = 1; id <= kShopSlotCount; ++id) {
      Control* slot = findControl(id);
      if (!slot || !slot->clickTest(position, false)) continue;
      const PictureControl* picture = asPicture(slot);
      const units::Unit* player = panelPlayerUnit();
      // An empty slot consumes the click too.
      if (!picture || picture->unit < 0 || !player) return true;
      const uint32_t price = shopPrice(picture->unit);
      // A price equal to the gold is accepted. With 50 gold and a price of 51 nothing is sent, but
      // the click is still used up.
      if (price <= units::unitGold(*player) && client)
        client->sendTripleCommand(kMsgBuyItem, player->unitId, picture->unit, static_cast<int32_t>(price));
      return true;
    }
  } else if (event == 1) {
    return true;
  }
  // The shop's picture covers whatever lies beneath it, so events over it stop before the
  // inventory is asked.
  if (Control* background = findControl(44); background && background->hitTest(position, true)) return true;
  if (onInventory) return inventory->onMouse(event, position);
  return Screen::onMouse(event, position);
}

bool ShopScreen::draw() {
  if (!Screen::draw()) return false;
  drawItemSlotIcons(*this, 1, kShopSlotCount);
  if (hoverTime <= kTooltipDelay) return true;
  ControlPoint cursor;
  if (!interfaceCursor(&cursor)) return true;
  const units::Unit* player = panelPlayerUnit();
  // Without a player the gold counts as 0, so any price above 0 shows in red.
  const uint32_t gold = player ? units::unitGold(*player) : 0;
  const int32_t wrap = core::gConfig().getConfigInt(cfg::kWidth) + 2;
  const float black[4] = {0, 0, 0, 1};
  for (size_t i = 1; i < controls.size(); ++i) {
    Control& c = *controls[i];
    if (c.id == 0 || !c.hitTest(cursor, false)) continue;
    const std::u16string text = stockTooltipText(c.id, gold);
    // The close button and other controls that are not slots give no text and are passed over
    // here.
    if (text.empty()) continue;
    drawTooltipBox(tooltipBoxRect(text.c_str(), cursor, wrap), text.c_str(), backgroundTexture, black);
  }
  return true;
}

}  // namespace ui

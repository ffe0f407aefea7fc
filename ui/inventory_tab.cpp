/*
 * Runs the inventory view of the character panel. refreshInventoryTab copies the first item of
 * each container into the slot controls as a unit id, and icons and tooltips are drawn from those
 * ids, so it must run before drawInventoryOverlay. Presses instead look the item up in the
 * player's containers at that moment. Apart from identifying, a press changes nothing itself: it
 * sends a command through the client slots, and a later refresh shows what the containers then
 * hold. Slots go by control id, container number or pack index, with small converters between
 * them.
 */
#include "ui/inventory_tab.h"

#include <cstdio>
#include <iterator>

#include "audio/ui_sound_table.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/gdi/gdi_types.h"
#include "platform/system/utf8.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "ui/character_panel.h"
#include "ui/panel_client_seams.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "ui/tooltip_box.h"
#include "units/inventory.h"
#include "units/inventory_use.h"
#include "units/item_names.h"
#include "units/merchant_prices.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui {

namespace {

// Indexed by equipment container. The ids are not in order (container 5 is control 205, container
// 6 is 204), so they cannot be computed by adding an offset.
const int32_t kSlotControls[12] = {200, 199, 201, 202, 203, 205, 204, 206, 207, 208, 209, 210};
// The equipment whose first item's own count is shown: spare weapon, spare off-hand, off-hand, weapon.
const int32_t kCountedEquipment[] = {3, 4, 5, 6};
const float kGreen[4] = {0, 1, 0, 1};

// Negative ids mean "no item" and never reach the table.
units::Unit* unitAt(int32_t id) { return id < 0 ? nullptr : units::gUnitTable().unitAt(id); }

bool shopOpen() { return gScreenManager().isScreenOpen(kShopScreenId); }

// The format must hold exactly one long conversion; output beyond 63 characters is cut.
std::u16string number(const char* format, long value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return platform::utf8ToUtf16(buffer);
}

// The first of the controls 199..226 the point hits.
int32_t slotAt(const Screen& panel, ControlPoint position, bool click) {
  for (int32_t id = units::kFirstSlotControl; id <= units::kLastPackControl; ++id) {
    Control* c = panel.findControl(static_cast<uint16_t>(id));
    if (c && (click ? c->clickTest(position, false) : c->hitTest(position, false))) return id;
  }
  return -1;
}

// Identify mode takes the press before anything else. After that the outcome depends on whether
// the slot and the hand hold an item, and a held item that does not fit sends nothing.
void leftPressOnSlot(units::Unit& player, int32_t control) {
  units::UnitServices& services = units::unitServices();
  units::UnitClientSlots* client = units::unitClientSlots();
  const int32_t itemId = units::itemAtSlot(player, control);
  units::Unit* item = unitAt(itemId);
  if (services.identifyMode()) {
    // The order of the tests matters: the scroll is tried only for an unidentified item, so
    // pressing an empty slot does not use one. The mode ends in either case.
    if (item && !item->spawn.identified && units::useIdentifyScroll(player)) item->spawn.identified = 1;
    services.setIdentifyMode(false);
    return;
  }
  if (!client) return;
  const int32_t heldId = services.heldItem();
  units::Unit* held = unitAt(heldId);
  const bool fits = held && units::canPlaceItemAtSlot(player, control, heldId);
  if (!item) {
    // Gold is sent to the gold control whichever slot was pressed.
    if (fits) client->sendUnitCommand(kMsgPlaceHeldItem, held->baseKind == kGoldKind ? units::kGoldControl : control);
    return;
  }
  // With an empty hand the swap command picks the item up.
  if (!held) {
    units::playUnitAudible(item, 3, 0);
    client->sendUnitCommand(kMsgSwapHeldItem, control);
    return;
  }
  if (!fits) return;
  if (held->baseKind == kGoldKind) {
    client->sendUnitCommand(kMsgPlaceHeldItem, units::kGoldControl);
  } else if (areItemsAlike(itemId, heldId) && isPackControl(control) &&
             units::packStackCount(player, control - units::kFirstPackControl) < units::kContainerCapacity) {
    client->sendUnitCommand(kMsgPlaceHeldItem, control);
  } else {
    client->sendUnitCommand(kMsgSwapHeldItem, control);
  }
}

void rightPress(CharacterPanel& panel, units::Unit& player, ControlPoint position) {
  units::UnitServices& services = units::unitServices();
  // A right press cancels identify mode even when it hits no slot.
  services.setIdentifyMode(false);
  Control* c = panel.controlAtPoint(position);
  units::UnitClientSlots* client = units::unitClientSlots();
  if (!c || !client) return;
  const int32_t control = c->id;
  if (control < units::kFirstSlotControl || control > units::kLastPackControl) return;
  const int32_t itemId = units::itemAtSlot(player, control);
  const units::Unit* item = unitAt(itemId);
  const units::Unit* held = unitAt(services.heldItem());
  // A gem in hand over a socketed item comes first, so it is inserted even while the shop is open.
  if (held && held->baseKind == kGemKind && item && item->item.socketCount > 0) {
    client->sendPairCommand(kMsgInsertSocketGem, itemId, held->unitId);
    return;
  }
  // With the shop open a right press sells, from equipment slots as well, and returns even for an
  // empty slot so that nothing is used by mistake.
  if (shopOpen()) {
    if (item) client->sendValueCommand(kMsgSellItem, player.unitId, itemId);
    return;
  }
  // The command takes a pack index counted from 0, not a control id. Equipment slots do nothing
  // here.
  if (isPackControl(control)) client->sendUnitCommand(kMsgUseQuickItem, control - units::kFirstPackControl);
}

}  // namespace

// A container without a control yields the first pack control, so callers always get a usable id
// but cannot tell the fallback from a real match.
int32_t containerControlId(int32_t container) {
  const int32_t id = container >= 0 ? units::containerControlId(static_cast<uint32_t>(container)) : -1;
  return id < 0 ? units::kFirstPackControl : id;
}

// The reverse mapping, with the first pack container as its fallback.
int32_t controlContainer(int32_t controlId) {
  const int32_t container = units::controlContainer(controlId);
  return container < 0 ? static_cast<int32_t>(units::kFirstPackContainer) : container;
}

bool isPackControl(int32_t controlId) {
  return controlId >= units::kFirstPackControl && controlId <= units::kLastPackControl;
}

int32_t backpackItemAt(const units::Unit& unit, int32_t packIndex) {
  // An index out of range gives -1, the same answer callers get for no item.
  if (packIndex < 0 || packIndex >= static_cast<int32_t>(units::kPackContainerCount)) return -1;
  return units::firstItemInContainer(unit, units::kFirstPackContainer + static_cast<uint32_t>(packIndex));
}

bool areItemsAlike(int32_t itemA, int32_t itemB) {
  const units::Unit* a = unitAt(itemA);
  const units::Unit* b = unitAt(itemB);
  return a && b && units::areItemsAlike(*a, *b);
}

void setUpInventoryControls(Screen& panel) {
  for (uint16_t id = 186; id <= 197; ++id)
    if (Control* c = panel.findControl(id)) c->font = 1;
  for (int32_t id = units::kFirstSlotControl; id <= units::kLastPackControl; ++id)
    if (PictureControl* p = asPicture(panel.findControl(static_cast<uint16_t>(id)))) p->viewBackground = 0;
}

void refreshInventoryTab(Screen& panel, const units::Unit* player) {
  if (!player) return;
  // The 28 containers correspond to the 28 slot controls 199 to 226.
  for (int32_t container = 0; container < 28; ++container) {
    PictureControl* slot = asPicture(panel.findControl(static_cast<uint16_t>(containerControlId(container))));
    if (!slot) continue;
    const int32_t first = units::firstItemInContainer(*player, static_cast<uint32_t>(container));
    // An id whose unit no longer exists is stored as -1, so drawing treats the slot as empty.
    slot->unit = unitAt(first) ? first : -1;
    slot->viewBackground = 0;
  }
  if (Control* gold = panel.findControl(units::kGoldControl))
    gold->setText(number("%lu", static_cast<long>(player->gold)).c_str(), -1);
  const int32_t heldId = units::unitServices().heldItem();
  if (heldId < 0) return;
  ControlPoint cursor;
  if (!interfaceCursor(&cursor)) return;
  const int32_t over = slotAt(panel, cursor, false);
  // The marker is set only over a slot that refuses the held item; over no slot it is switched
  // off. Without a held item or a cursor position this line is not reached.
  panelClientSeams().setNoDropMarker(over >= 0 && !units::canPlaceItemAtSlot(*player, over, heldId));
}

bool inventoryPress(CharacterPanel& panel, uint32_t event, ControlPoint position) {
  units::Unit* player = panelPlayerUnit();
  if (event == 0) {
    // The close button is tested before the slots, and event 0 is the left button going down.
    if (Control* close = panel.findControl(185); close && close->clickTest(position, false)) {
      audio::playUiSound(audio::kUiButtonPush);
      panel.closeView();
      return true;
    }
    const int32_t slot = slotAt(panel, position, true);
    if (slot < 0) return false;
    // A press on a slot counts as handled even without a player, whereas a left press beside the
    // slots returns false.
    if (player) leftPressOnSlot(*player, slot);
    return true;
  }
  // Event 3, the right button going down, is handled wherever it lands on the panel.
  if (event == 3) {
    if (player) rightPress(panel, *player, position);
    else units::unitServices().setIdentifyMode(false);
    return true;
  }
  return false;
}

std::u16string inventoryTooltipText(const Screen& panel, uint16_t controlId, bool withShop) {
  if (controlId == units::kGoldControl) return u"Gold";
  if (controlId < units::kFirstSlotControl || controlId > units::kLastPackControl) return {};
  // The item comes from the control, so the text matches the icon drawn there. An empty slot gives
  // an empty string, which callers take as "no tooltip".
  const PictureControl* slot = dynamic_cast<const PictureControl*>(panel.findControl(controlId));
  const units::Unit* item = slot ? unitAt(slot->unit) : nullptr;
  if (!item) return {};
  char16_t description[kMaxItemDescription] = {};
  units::describeItem(*item, description, std::size(description), false);
  std::u16string text = description;
  if (withShop) {
    // A price of 0 means the item cannot be sold.
    const uint32_t price = units::merchantSellPrice(item->unitId);
    text += price == 0 ? u"\nCannot be sold" : number("\n<color:1,1,0>Price : %ld gold</color>", price);
  }
  return text;
}

void drawItemSockets(const CharacterPanel& panel, const units::Unit& item, ControlPoint corner) {
  if (!render::gRenderer) return;
  const float white[4] = {1, 1, 1, 1};
  for (int i = 0; i < 3; ++i) {
    // Three squares of 48 stacked downwards, their right edge on the corner: for a corner at (300,
    // 100) the second spans (252, 148) to (300, 196).
    const ControlRect square{corner.x - 48, corner.y + 48 * i, corner.x, corner.y + 48 * (i + 1)};
    drawControlQuad(square, 0, nullptr, panel.socketTexture, 0, nullptr, 1.0f, 1.0f, white, false);
    units::Unit* gem = unitAt(item.item.sockets[i]);
    // The socket background is already drawn, so an empty socket shows just that.
    if (!gem) continue;
    render::TextureHandle icon = render::kNoTexture;
    units::unitIconTexture(gem, &icon);
    drawControlQuad(square, 0, nullptr, icon, 0, nullptr, 1.0f, 1.0f, white, false);
  }
}

void drawItemSlotIcons(const Screen& screen, uint16_t lo, uint16_t hi) {
  if (!render::gRenderer) return;
  // The icons take the screen's alpha so that they fade along with it.
  const float white[4] = {1, 1, 1, screen.currentAlpha()};
  for (uint16_t id = lo; id <= hi; ++id) {
    const PictureControl* slot = dynamic_cast<const PictureControl*>(screen.findControl(id));
    units::Unit* item = slot && !slot->hidden ? unitAt(slot->unit) : nullptr;
    if (!item) continue;
    render::TextureHandle icon = render::kNoTexture;
    units::unitIconTexture(item, &icon);
    drawControlQuad(slot->rect(), 0, nullptr, icon, 0, nullptr, 1.0f, 1.0f, white, false);
  }
}

void drawInventoryOverlay(CharacterPanel& panel) {
  const units::Unit* player = panelPlayerUnit();
  if (!player) return;
  // Drawing order is stacking order: icons first, counts over them, tooltips last.
  drawItemSlotIcons(panel, units::kFirstSlotControl, units::kLastPackControl);
  if (render::gRenderer) {
    const auto drawCount = [&](int32_t control, long count) {
      const Control* c = panel.findControl(static_cast<uint16_t>(control));
      // A single item shows no number.
      if (!c || count <= 1) return;
      const std::u16string text = number("%ld", count);
      render::gFontCache().drawText(
          {c->left, c->top, c->right, c->bottom},
          static_cast<int32_t>(platform::gdi::DT_RIGHT | platform::gdi::DT_BOTTOM | platform::gdi::DT_SINGLELINE), 1,
          text.c_str(), kGreen, false, nullptr);
    };
    // Pack slots show the count of the whole stack, while the equipment below shows the item's own
    // count.
    for (int32_t pack = 0; pack < static_cast<int32_t>(units::kPackContainerCount); ++pack)
      if (backpackItemAt(*player, pack) >= 0)
        drawCount(units::kFirstPackControl + pack, units::packStackCount(*player, pack));
    for (int32_t container : kCountedEquipment)
      if (const units::Unit* item = unitAt(units::firstItemInContainer(*player, static_cast<uint32_t>(container))))
        drawCount(kSlotControls[container], item->spawn.stackCount);
  }
  // Tooltips wait until the cursor has rested longer than the delay; icons and counts are already
  // drawn by then.
  if (panel.hoverTime <= kTooltipDelay) return;
  ControlPoint cursor;
  if (!interfaceCursor(&cursor)) return;
  const bool withShop = shopOpen();
  const int32_t wrap = core::gConfig().getConfigInt(cfg::kWidth) + 2;
  const float shade[4] = {0, 0, 0, 0.7f};
  // Starting at 1 leaves the first control without a tooltip, and controls with id 0 are skipped
  // as well.
  for (size_t i = 1; i < panel.controls.size(); ++i) {
    Control& c = *panel.controls[i];
    if (c.id == 0 || !c.hitTest(cursor, false)) continue;
    const std::u16string text = inventoryTooltipText(panel, c.id, withShop);
    if (text.empty()) continue;
    const ControlRect box = tooltipBoxRect(text.c_str(), cursor, wrap);
    drawTooltipBox(box, text.c_str(), panel.tooltipTexture, shade);
    const PictureControl* slot = dynamic_cast<const PictureControl*>(&c);
    if (const units::Unit* item = slot ? unitAt(slot->unit) : nullptr; item && item->item.socketCount > 0)
      drawItemSockets(panel, *item, {box.left, box.top});
  }
}

}  // namespace ui

/*
 * Moves gold and items between a unit, the ground, a shop and other units. Each path tests what
 * can refuse it before it changes a balance or a holder, so a refusal there leaves both sides as
 * they were. Bought and taken items share one route: they are cut loose, laid at the taker's feet
 * and then picked up like any item found in a room. Theft and requested items only send a message
 * or a creation request from here and move nothing themselves.
 */
#include "units/inventory_gold.h"

#include <algorithm>

#include "core/call_trace.h"
#include "core/format_string.h"
#include "core/random_channels.h"
#include "units/effect_pool.h"
#include "units/inventory.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_effects.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr int32_t kEquipSound = 3;
constexpr int32_t kThiefSound = 2;
constexpr uint32_t kTakeFromContainerMessage = 69;

// A bought or taken item lies at the taker's feet before it is picked up.
void dropAtFeet(Unit& taker, Unit& item) {
  // The holder is cleared and the item put in a room first because addItemToInventory accepts only
  // an item lying free in a room. Its result is dropped, so callers do not learn whether the item
  // found a place.
  item.spawn.holderId = kNoUnit;
  putItemInRoom(item, taker.spawn.dungeonIndex, taker.spawn.roomIndex, taker.spawn.position);
  addItemToInventory(&taker, item.unitId);
}

}  // namespace

uint32_t unitGold(const Unit& unit) { return unit.flags.hasInventory ? unit.gold : 0; }

void addGold(Unit* unit, int32_t amount) {
  core::recordCallf("addGold %d %d", unit ? unit->unitId : -1, amount);
  if (!unit || !unit->flags.hasInventory) return;
  // A negative amount subtracts through unsigned wraparound: 100 gold and -30 give 70. The balance
  // is not compared here; takeGold is the call that does so.
  unit->gold += static_cast<uint32_t>(amount);
  playUiSound(kCoinSound);
}

bool takeGold(Unit& unit, uint32_t amount) {
  // Comparing before subtracting keeps the unsigned balance from wrapping. An amount equal to the
  // gold passes and leaves 0.
  if (!unit.flags.hasInventory || unit.gold < amount) return false;
  unit.gold -= amount;
  return true;
}

void buyEffect(Unit& u, int32_t price, const EffectRecord& e) {
  core::recordCallf(
      "buyEffect unit=%d price=%d kind=%d usage=%d magnitude=%g duration=%g damageKind=%d sourceUnit=%d "
      "sourceRoom=%d timed=%d permanent=%d",
      u.unitId, price, e.kind, e.usage, e.magnitude, e.duration, e.damageKind, e.sourceUnit, e.sourceRoom, e.timed,
      e.permanent);
  // Hits arrive here with price 0 and land on the unit.
  if (static_cast<int64_t>(u.gold) < price) return;
  // Compared and subtracted in 64 bits, since gold is unsigned and price signed: in 32 bits a
  // negative price would turn into a huge unsigned one.
  u.gold = static_cast<uint32_t>(static_cast<int64_t>(u.gold) - price);
  // The unit receives the handle of a copy, so the caller's record stays its own and can be
  // reused.
  if (EffectRecord* copy = addEffectCopy(e)) addEffectToUnit(u, copy->handle);
}

void takeGoldItem(Unit& unit, int32_t goldId, bool release) {
  // This test also covers the lookup below, which is dereferenced without a null check.
  if (!unit.flags.hasInventory || !gUnitTable().isUnitFreeInRoom(goldId)) return;
  Unit& pile = *gUnitTable().unitAt(goldId);
  playUnitAudible(&pile, kEquipSound, 0);
  const uint32_t amount = pile.spawn.stackCount;
  // Emptied before the gold is credited, so a pile kept with release false yields nothing if it is
  // taken again.
  pile.spawn.stackCount = 0;
  char16_t line[64];
  core::formatString(line, 64, u"%lu gold", amount);
  unitServices().addMessage(line);
  unit.gold += amount;
  playUiSound(kCoinSound);
  // Comes last because the sound and the amount are both read from the pile.
  if (release) gUnitTable().releaseUnit(goldId);
}

void pickUpGold(Unit& player, int32_t goldId) {
  core::recordCallf("pickUpGold unit=%d gold=%d", player.unitId, goldId);
  takeGoldItem(player, goldId, true);
}

void sellItemToMerchant(Unit& seller, int32_t itemId) {
  core::recordCallf("sellItemToMerchant unit=%d item=%d", seller.unitId, itemId);
  Unit* item = gUnitTable().unitAt(itemId);
  if (!item) return;
  // The shop decides first. A price of 0 means it refused, and the item is then still in the
  // seller's inventory with its holder unchanged.
  const uint32_t price = unitServices().sellToShop(itemId);
  if (!price) return;
  removeItemFromInventory(seller, itemId);
  item->spawn.holderId = kNoUnit;
  seller.gold += price;
}

void buyItemFromMerchant(Unit& buyer, int32_t itemId, int32_t price) {
  core::recordCallf("buyItemFromMerchant unit=%d item=%d price=%d", buyer.unitId, itemId, price);
  Unit* item = gUnitTable().unitAt(itemId);
  // The sign is tested before the cast, as a negative price would otherwise compare as a very
  // large one.
  if (!item || price < 0 || buyer.gold < static_cast<uint32_t>(price)) return;
  // Taken from the stock before payment, so a ware that is not there costs nothing.
  if (!unitServices().takeFromShop(itemId)) return;
  buyer.gold -= static_cast<uint32_t>(price);
  dropAtFeet(buyer, *item);
}

void takeItemFromContainer(Unit& taker, int32_t holderId, int32_t itemId) {
  core::recordCallf("takeItemFromContainer unit=%d holder=%d item=%d", taker.unitId, holderId, itemId);
  Unit* holder = gUnitTable().unitAt(holderId);
  Unit* item = gUnitTable().unitAt(itemId);
  // The removal is the gate: an item the holder does not carry is never handed to the taker.
  if (!holder || !item || !removeItemFromInventory(*holder, itemId)) return;
  dropAtFeet(taker, *item);
}

bool insertSocketGem(Unit& item, int32_t gemId) {
  core::recordCallf("insertSocketGem item=%d gem=%d", item.unitId, gemId);
  // Limited to three whatever socketCount says, which bounds the index into the sockets. With {7,
  // -1, -1} and a count of 3, the gem goes to index 1.
  const uint32_t sockets = std::min<uint32_t>(item.item.socketCount, 3);
  for (uint32_t i = 0; i < sockets; ++i) {
    if (item.item.sockets[i] != -1) continue;
    item.item.sockets[i] = gemId;
    if (Unit* gem = gUnitTable().unitAt(gemId)) playUnitAudible(gem, kEquipSound, 0);
    return true;
  }
  return false;
}

int32_t stealRandomPackItem(Unit& robbed, Unit& thief) {
  uint32_t filled[kPackContainerCount];
  uint32_t count = 0;
  // Collects containers, not items, so the pick is among filled slots: a slot with ten items is
  // one candidate, just like a slot with one.
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    if (firstItemInContainer(robbed, c) != -1) filled[count++] = c;
  }
  if (!count) return -1;
  const uint32_t container = core::gRandomChannels().randomPick(core::kRandomUnit, filled, count);
  const int32_t itemId = firstItemInContainer(robbed, container);
  Unit* item = gUnitTable().unitAt(itemId);
  if (item) {
    playUnitAudible(item, kEquipSound, 0);
    char16_t name[256];
    itemName(item, name, 256);
    char16_t line[512];
    core::formatString(line, 512, u"<color:1,0,0>%s</color> was looted while you were knocked out", name);
    unitServices().addMessage(line);
  }
  playUnitAudible(&thief, kThiefSound, 0);
  // The item is still in the robbed unit's pack at this point. The ids go out in the parameter
  // order of takeItemFromContainer: taker, holder, item.
  if (UnitClientSlots* slots = unitClientSlots()) {
    slots->sendTripleCommand(kTakeFromContainerMessage, thief.unitId, robbed.unitId, itemId);
  }
  return itemId;
}

void requestItemForUnit(Unit* carrier, int32_t unitType, const int32_t v[8]) {
  // The trace reads all eight values ahead of the carrier check, so v must be valid even when the
  // carrier is null.
  core::recordCallf("requestItemForUnit %d %d (%d %d %d %d %d %d %d %d)", carrier ? carrier->unitId : -1, unitType,
                    v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  if (!carrier || !carrier->flags.hasInventory) return;
  UnitSpawnRecord values;
  values.unitTypeId = unitType;
  values.level = 1;
  values.dungeonIndex = carrier->spawn.dungeonIndex;
  values.roomIndex = carrier->spawn.roomIndex;
  values.holderId = carrier->unitId;
  values.stackCount = static_cast<uint32_t>(v[0]);
  // v[0] is the stack count, so the affixes are v[1] to v[7] and land in affixIds[0] to
  // affixIds[6].
  std::copy(v + 1, v + 8, values.affixIds);
  gUnitTable().requestCreateUnit(values, kReasonIntoInventory);
}

}  // namespace units

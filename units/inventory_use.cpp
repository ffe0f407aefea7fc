/*
 * Spends or swaps what a unit carries. drinkPotion and readScroll release a used-up item but leave
 * its id in the container, and their true result tells the caller to take that id out. Quick use
 * runs from useQuickItem through applyQuickItem, which picks one of the two by base kind, and then
 * clears the slot. The same item use timer gates quick use and is set again by it.
 */
#include "units/inventory_use.h"

#include "core/call_trace.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "units/attack_skills.h"
#include "units/inventory.h"
#include "units/skill_casting.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr int32_t kEquipSound = 3;
constexpr int32_t kUseSound = 1;
constexpr uint32_t kSelectQuickTypeMessage = 83;
constexpr float kFullPool = 0.99f;

Unit* unitOf(int32_t id) { return gUnitTable().unitAt(id); }

// Above 99 percent counts as full, so a sliver of missing pool does not cost a potion. With a
// maximum of 150 the limit is 148.5: 148 may drink, 149 may not. A maximum of 0 is never full at
// value 0.
bool isFull(float value, float maximum) { return value > kFullPool * maximum; }

// The first item of container a becomes the first of b and the reverse,
// each only into a container with room.
void exchangeFirstItems(Unit& unit, uint32_t a, uint32_t b) {
  core::IdArray& first = unit.containers[a];
  core::IdArray& second = unit.containers[b];
  const int32_t fromFirst = first.count ? first.items[0] : -1;
  const int32_t fromSecond = second.count ? second.items[0] : -1;
  // Room is counted as if the partner's first item had already left: a container of 10 drops to 9
  // and can take one. Both directions are settled before anything moves, so a refusal changes
  // neither container.
  const bool toSecond = fromFirst == -1 || second.count - (fromSecond != -1 ? 1u : 0u) < kContainerCapacity;
  const bool toFirst = fromSecond == -1 || first.count - (fromFirst != -1 ? 1u : 0u) < kContainerCapacity;
  if (!toFirst || !toSecond) return;
  // Both removals come before both appends, which frees the places counted above. Arrivals go to
  // the end: {5, 6} and {9} become {6, 9} and {5}.
  if (fromFirst != -1) core::removeIdArrayAt(first, 0);
  if (fromSecond != -1) core::removeIdArrayAt(second, 0);
  if (fromSecond != -1) core::appendToIdArray(first, fromSecond);
  if (fromFirst != -1) core::appendToIdArray(second, fromFirst);
}

void playFirstItemSound(Unit& unit, uint32_t container, int32_t slot) {
  if (Unit* item = unitOf(firstItemInContainer(unit, container))) playUnitAudible(item, slot, 0);
}

// The first of two potion types carried: drunk and taken from its container.
void drinkFirstOf(Unit& player, int32_t type, int32_t fallback) {
  for (int32_t wanted : {type, fallback}) {
    const int32_t potion = findItemOfType(player, wanted);
    if (potion == -1) continue;
    // The potion's unit is gone after a successful drink, so its id must leave the container as
    // well.
    if (drinkPotion(player, potion)) removeItemFromInventory(player, potion);
    // The first type carried settles it, even when refused: at full health a carried health potion
    // is kept and the fallback is not tried. The no-potion sound is left for carrying neither.
    return;
  }
  playUiSound(kNoPotionSound);
}

}  // namespace

void swapWeaponSets(Unit& p) {
  core::recordCallf("swapWeaponSets unit=%d", p.unitId);
  // Played before the exchange for the item being put away; the calls at the end sound the items
  // now in hand.
  playFirstItemSound(p, kOffHandContainer, kEquipSound);
  exchangeFirstItems(p, kSpareOffHandContainer, kOffHandContainer);
  playFirstItemSound(p, kWeaponContainer, kEquipSound);
  exchangeFirstItems(p, kSpareWeaponContainer, kWeaponContainer);
  // Refreshed only after both exchanges, so each call sees the final contents of all four
  // containers.
  for (uint32_t container : {kOffHandContainer, kWeaponContainer, kSpareWeaponContainer, kSpareOffHandContainer}) {
    p.refreshEquipmentHook(container);
  }
  playFirstItemSound(p, kWeaponContainer, kEquipSound);
  playFirstItemSound(p, kOffHandContainer, kEquipSound);
  markStatsDirty(p);
}

bool drinkPotion(Unit& drinker, int32_t itemId) {
  Unit* item = unitOf(itemId);
  if (!item) return false;
  const UnitCurrentStats& c = drinker.current;
  const bool healthFull = isFull(c.health, c.healthMax);
  const bool staminaFull = isFull(c.stamina, c.staminaMax);
  // Starts as refused, so an item of a type without a case below is turned down and not consumed.
  bool refused = true;
  switch (item->spawn.unitTypeId) {
    case kHealthPotionType: refused = healthFull; break;
    case kStaminaPotionType: refused = staminaFull; break;
    case kManaPotionType: refused = isFull(c.mana, c.manaMax); break;
    case kRejuvenationPotionType: refused = healthFull && staminaFull; break;
    default: break;
  }
  if (refused) {
    playUnitAudible(item, kEquipSound, 0);
    return false;
  }
  // A failed cast keeps the potion. The release waits until after the sound, which still needs the
  // item.
  if (!useItemSpells(drinker, *item)) return false;
  playUnitAudible(item, kUseSound, 0);
  gUnitTable().releaseUnit(itemId);
  return true;
}

void drinkHealthPotion(Unit& p) {
  core::recordCallf("drinkHealthPotion unit=%d", p.unitId);
  drinkFirstOf(p, kHealthPotionType, kRejuvenationPotionType);
}

void drinkManaPotion(Unit& p) {
  core::recordCallf("drinkManaPotion unit=%d", p.unitId);
  drinkFirstOf(p, kManaPotionType, kRejuvenationPotionType);
}

bool readScroll(Unit& reader, int32_t itemId) {
  Unit* scroll = unitOf(itemId);
  if (!scroll || reader.ai.recastTimer > 0.0f) return false;
  switch (scroll->spawn.unitTypeId) {
    // Only switches the mode on: no charge is spent and no delay set. The next item passed to
    // applyQuickItem is the one identified.
    case kIdentifyScrollType: unitServices().setIdentifyMode(true); return false;
    case kMasteryScrollType:
      ++reader.skills.masteryPoints;
      playUnitAudible(scroll, kUseSound, 0);
      break;
    case kCharPointsScrollType:
      ++reader.stats.attributePoints;
      playUnitAudible(scroll, kUseSound, 0);
      break;
    default: useItemSpells(reader, *scroll); break;
  }
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(scroll->spawn.unitTypeId);
  // Set while the scroll still exists, and for scrolls with charges left too. useQuickItem returns
  // early for those, so this delay is the one that stays in force.
  reader.ai.itemUseTime = database::speedDelay(type ? type->attackspeed : 3);
  // A count of 0 is treated as a single scroll: 3 becomes 2 and is kept, while 1 and 0 both end at
  // 0 and are released.
  if (scroll->spawn.stackCount > 0) --scroll->spawn.stackCount;
  if (scroll->spawn.stackCount > 0) return false;
  gUnitTable().releaseUnit(itemId);
  return true;
}

bool applyQuickItem(Unit& user, int32_t itemId) {
  Unit* item = unitOf(itemId);
  if (!item) return false;
  if (unitServices().identifyMode()) {
    if (!item->spawn.identified) identifyItem(*item, true);
    // The mode serves one item and ends here even if that item was already identified.
    unitServices().setIdentifyMode(false);
  }
  const int32_t kind = item->baseKind;
  // Read before use, because a used-up item is released and the message below still needs its
  // type.
  const int32_t type = item->spawn.unitTypeId;
  bool used = false;
  if (kind >= 21 && kind <= 24) {
    used = drinkPotion(user, itemId);
  } else if (kind == 25 || kind == 26) {
    used = readScroll(user, itemId);
  }
  if (used) {
    if (UnitClientSlots* slots = unitClientSlots()) {
      slots->sendValueCommand(kSelectQuickTypeMessage, user.spawn.dungeonIndex, type);
    }
  }
  return used;
}

void useQuickItem(Unit& p, int32_t packSlot) {
  core::recordCallf("useQuickItem unit=%d container=%d", p.unitId, packSlot);
  if (packSlot < 0 || packSlot >= static_cast<int32_t>(kPackContainerCount)) {
    unitServices().addMessage(u"No quick use item equipped");
    return;
  }
  // Pack slots 0 to 15 map to containers 12 to 27, so slot 3 is container 15.
  const uint32_t container = kFirstPackContainer + static_cast<uint32_t>(packSlot);
  const int32_t itemId = firstItemInContainer(p, container);
  // The timer has to be below zero; at exactly 0 the unit still waits.
  if (itemId == -1 || p.ai.itemUseTime >= 0.0f) return;
  if (!applyQuickItem(p, itemId)) return;
  // Removes the front entry only while it is still the used item, so another item now in front is
  // not lost.
  if (firstItemInContainer(p, container) == itemId) core::removeIdArrayAt(p.containers[container], 0);
  markStatsDirty(p);
  p.ai.itemUseTime = itemUseDelay(p);
  // An emptied slot stops being the quick choice, but only if it was the chosen one.
  if (p.containers[container].count == 0 && unitServices().quickItemChoice() == packSlot) {
    unitServices().setQuickItemChoice(-1);
  }
}

bool useIdentifyScroll(Unit& unit) {
  int32_t scrollId = findItemOfType(unit, kIdentifyScrollType);
  Unit* scroll = unitOf(scrollId);
  if (!scroll) return false;
  playUnitAudible(scroll, kUseSound, 0);
  if (scroll->spawn.stackCount > 0) --scroll->spawn.stackCount;
  // Counts of 1 and 0 both arrive here as used up. The id leaves the inventory before its unit is
  // released.
  if (scroll->spawn.stackCount == 0) {
    removeItemFromInventory(unit, scrollId);
    gUnitTable().releaseUnit(scrollId);
  }
  return true;
}

void identifyAllItems(Unit& unit) {
  for (const core::IdArray& ids : unit.containers) {
    for (uint32_t i = 0; i < ids.count && i < kContainerCapacity; ++i) {
      // Sets the flag directly instead of calling identifyItem, which keeps it silent. Ids without
      // a unit are skipped.
      if (Unit* item = unitOf(ids.items[i])) item->spawn.identified = 1;
    }
  }
}

}  // namespace units

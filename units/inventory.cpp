/*
 * Moves items between the world, a holder's containers and the player's hand. Containers store
 * unit ids, which are resolved through the unit table, and the interface names the same containers
 * by control ids. A picked-up item first tries the place it was saved in, then the container its
 * kind calls for, then an empty pack container. A successful placement has to keep several things
 * in step: the container's list, the item's holder id, its visual, its place in the world and the
 * holder's stats.
 */
#include "units/inventory.h"

#include "core/call_trace.h"
#include "core/format_string.h"
#include "database/unit_vocabulary.h"
#include "units/inventory_gold.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace units {

namespace {

using database::UnitKind;

constexpr int32_t kContainerKind = static_cast<int32_t>(UnitKind::kContainer);
constexpr int32_t kWornVariant = 6;
constexpr int32_t kGroundVariant = 0;
constexpr int32_t kEquipSound = 3;
constexpr uint32_t kSwapMessage = 61;

// Indexed by container. The order is not a plain offset, as containers 0 and 1 are controls 200
// and 199, so conversions in both directions go through this table.
constexpr int32_t kControls[kContainerCount] = {200, 199, 201, 202, 203, 205, 204, 206, 207, 208, 209, 210, 211, 212,
                                                213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226};

// Kind 4 lies inside the weapon range but belongs to the off hand, so it is left out here.
bool isWeaponKind(int32_t kind) { return kind >= 0 && kind <= 12 && kind != 4; }
bool isOffHandKind(int32_t kind) { return kind == 4 || kind == 13 || kind == 14; }
bool isStackingKind(int32_t kind) { return (kind >= 21 && kind <= 25) || kind == 28; }

Unit* unitOf(int32_t id) { return gUnitTable().unitAt(id); }

bool hasRoom(const Unit& unit, uint32_t container) { return unit.containers[container].count < kContainerCapacity; }
// A first id of -1 counts as empty too, not only a count of zero.
bool isEmpty(const Unit& unit, uint32_t container) {
  const core::IdArray& c = unit.containers[container];
  return c.count == 0 || c.items[0] == -1;
}

bool appendItem(Unit& unit, uint32_t container, int32_t itemId) {
  if (!hasRoom(unit, container)) return false;
  core::appendToIdArray(unit.containers[container], itemId);
  return true;
}

// The test against -1 keeps a unit without an id from matching when there is no local player.
bool isLocalPlayer(const Unit& unit) { return unit.unitId != -1 && unitServices().localPlayerId() == unit.unitId; }

// The visual variant the four classes wear items in; -1 for other holders.
int32_t classVariant(const Unit& holder) {
  // Not a simple offset: 138 gives 5 and 139 gives 4.
  switch (holder.spawn.unitTypeId) {
    case 136: return 2;
    case 137: return 3;
    case 138: return 5;
    case 139: return 4;
    default: return -1;
  }
}

// The item leaves the world for the holder's hands.
void takeIntoHands(Unit& item) {
  // The removal reads the item's dungeon and room, so it comes before the item is placed anew.
  removeItemFromWorld(item);
  item.placeUnit({}, false, false, {}, 1);
}

void postMessage(const char16_t* format, const char16_t* text) {
  char16_t line[512];
  core::formatString(line, 512, format, text);
  unitServices().addMessage(line);
}

// Equips into the first of up to two empty containers.
uint32_t equipInto(Unit& holder, const Unit& item, uint32_t first, int32_t second) {
  if (!item.spawn.identified) return kContainerCount;
  if (isEmpty(holder, first)) return first;
  if (second >= 0 && isEmpty(holder, static_cast<uint32_t>(second))) return static_cast<uint32_t>(second);
  return kContainerCount;
}

uint32_t alikePackContainer(const Unit& holder, const Unit& item) {
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    // Only the first item of a container is compared, and a full container is passed over in
    // favour of a later one.
    const Unit* first = isEmpty(holder, c) ? nullptr : unitOf(holder.containers[c].items[0]);
    if (first && hasRoom(holder, c) && areItemsAlike(*first, item)) return c;
  }
  return kContainerCount;
}

uint32_t emptyPackContainer(const Unit& holder) {
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    if (isEmpty(holder, c) && hasRoom(holder, c)) return c;
  }
  return kContainerCount;
}

// kContainer may still come with kContainerCount, meaning any empty pack container. After
// kGoldTaken the pile is gone, so the caller must not touch the item.
enum class Placing { kContainer, kRefused, kGoldTaken };

// Step 3: the container the kind table chooses; kContainerCount for the pack.
Placing chooseContainer(Unit& holder, Unit& item, uint32_t& container) {
  container = kContainerCount;
  const int32_t kind = item.baseKind;
  if (holder.baseKind == kContainerKind && kind != 4) return Placing::kContainer;
  // Tested ahead of the weapon kinds, so a club is turned away and never reaches the weapon
  // containers by this route.
  if (kind == static_cast<int32_t>(UnitKind::kClub)) return Placing::kRefused;
  if (isWeaponKind(kind)) {
    container = equipInto(holder, item, kWeaponContainer, kSpareWeaponContainer);
  } else if (isOffHandKind(kind)) {
    container = equipInto(holder, item, kOffHandContainer, kSpareOffHandContainer);
  } else if (kind == 15) {
    container = equipInto(holder, item, kHelmContainer, -1);
  } else if (kind == 16) {
    container = equipInto(holder, item, kBodyContainer, -1);
  } else if (kind == 17) {
    container = equipInto(holder, item, kAmuletContainer, -1);
  } else if (kind == 18) {
    container = equipInto(holder, item, kBootsContainer, -1);
  } else if (kind == 19) {
    container = equipInto(holder, item, kGlovesContainer, -1);
  } else if (kind == 20) {
    container = equipInto(holder, item, kFirstRingContainer, kSecondRingContainer);
  } else if (isStackingKind(kind)) {
    // Joins an alike stack that has room; failing that, the item starts a new one in an empty pack
    // container.
    container = alikePackContainer(holder, item);
  } else if (kind == 26 || kind == 27) {
  } else if (kind == 29) {
    if (auto* player = dynamic_cast<PlayerUnit*>(&holder)) ++player->treasuresFound;
  } else if (kind == static_cast<int32_t>(UnitKind::kGold)) {
    // Only a player turns the pile into gold; for another holder it goes to the pack like an
    // ordinary item.
    if (holder.baseKind == kPlayerKind) {
      takeGoldItem(holder, item.unitId, true);
      return Placing::kGoldTaken;
    }
  } else if (holder.baseKind != kContainerKind) {
    return Placing::kRefused;
  }
  return Placing::kContainer;
}

// Steps 3 to 5: false when nothing had room.
bool placeByKind(Unit& holder, Unit& item, uint32_t& container) {
  const Placing placing = chooseContainer(holder, item, container);
  if (placing == Placing::kRefused) return false;
  if (placing == Placing::kGoldTaken) return true;
  // Reached by items that are not equipped, by those whose equipment containers are taken and by
  // those with no stack to join.
  if (container == kContainerCount) container = emptyPackContainer(holder);
  if (container == kContainerCount) {
    unitServices().addMessage(u"No room in inventory");
    playUiSound(kNoRoomSound);
    return false;
  }
  // The result needs no test, as the container was just found empty or with room.
  appendItem(holder, container, item.unitId);
  if (container < kFirstPackContainer) {
    // Boots and gloves have a worn look of their own, so their visual changes as they go on.
    if (container == kBootsContainer || container == kGlovesContainer) item.refreshUnitVisual(kWornVariant);
    holder.refreshEquipmentHook(container);
    if (!item.spawn.identified) identifyItem(item, true);
  }
  item.spawn.holderId = holder.unitId;
  // The holder stops aiming at an item it now carries.
  if (holder.spawn.targetUnitId == item.unitId) holder.spawn.targetUnitId = kNoUnit;
  return true;
}

// Step 6: the holder's report and the item's leaving the world (already
// done by a placement into a slot).
void finishPlacement(Unit& holder, Unit& item, bool leftWorld) {
  // Only the local player hears the sound and sees the name; other holders take items silently.
  if (isLocalPlayer(holder)) {
    playUnitAudible(&item, kEquipSound, 0);
    char16_t name[256];
    itemName(&item, name, 256);
    unitServices().addMessage(name);
  }
  markStatsDirty(holder);
  if (!leftWorld) takeIntoHands(item);
  if (item.baseKind == static_cast<int32_t>(UnitKind::kDagger)) item.flags.isStatic = 0;
  item.cursorTarget = 0;
}

}  // namespace

// Out-of-range containers give -1, including a negative number cast to unsigned.
int32_t containerControlId(uint32_t container) { return container < kContainerCount ? kControls[container] : -1; }

int32_t controlContainer(int32_t control) {
  for (uint32_t c = 0; c < kContainerCount; ++c) {
    if (kControls[c] == control) return static_cast<int32_t>(c);
  }
  return -1;
}

// Gives -1 alike for a unit without an inventory, an unknown control and an empty container.
int32_t itemAtSlot(const Unit& unit, int32_t control) {
  if (!unit.flags.hasInventory) return -1;
  const int32_t container = controlContainer(control);
  return container < 0 ? -1 : firstItemInContainer(unit, static_cast<uint32_t>(container));
}

// Judges only whether the kind fits the control, not whether there is room; placeItemInSlot tests
// that. An id of -1, an empty hand, fits anywhere, and the pack accepts any existing item.
bool canPlaceItemAtSlot(const Unit& unit, int32_t control, int32_t itemId) {
  if (!unit.flags.hasInventory) return false;
  if (itemId == -1) return true;
  const Unit* item = unitOf(itemId);
  if (!item) return false;
  if (control >= kFirstPackControl && control <= kLastPackControl) return true;
  const int32_t kind = item->baseKind;
  if (isWeaponKind(kind)) return control == 202 || control == 204;
  if (isOffHandKind(kind)) return control == 203 || control == 205;
  switch (kind) {
    case 15: return control == 199;
    case 16: return control == 201;
    case 17: return control == 200;
    case 18: return control == 206;
    case 19: return control == 207;
    case 20: return control == 208 || control == 209;
    case 31: return control == kGoldControl;
    default: return false;
  }
}

// The seven affixes must match position by position. Stack counts and the identified state are not
// compared, so items that differ only in those still stack.
bool areItemsAlike(const Unit& a, const Unit& b) {
  if (a.baseKind != b.baseKind || a.spawn.unitTypeId != b.spawn.unitTypeId) return false;
  for (int32_t i = 0; i < 7; ++i) {
    if (a.spawn.affixIds[i] != b.spawn.affixIds[i]) return false;
  }
  return true;
}

bool addItemToInventory(Unit* holder, int32_t itemId) {
  // The dereference below relies on isUnitFreeInRoom being false for an id that has no unit.
  if (!holder || !holder->flags.hasInventory || !gUnitTable().isUnitFreeInRoom(itemId)) return false;
  Unit& item = *unitOf(itemId);
  uint32_t container = kContainerCount;
  const bool restored = item.spawn.placementId >= 0;
  if (restored) {
    // A restored item goes back where it was kept; one its container
    // refuses is placed as a found one, else lies at the holder's feet.
    const int32_t wanted = item.spawn.placementId;
    // Cleared before the attempt, so the saved place is used once and a later pickup treats the
    // item as a found one.
    item.spawn.placementId = -1;
    const int32_t control = containerControlId(static_cast<uint32_t>(wanted));
    if (control >= 0 && placeItemInSlot(*holder, control, itemId)) {
      // placeItemInSlot has already taken the item out of the world, hence the true.
      finishPlacement(*holder, item, true);
      return true;
    }
  }
  if (!placeByKind(*holder, item, container)) {
    // A found item that is refused stays where it lies. Only a restored one that is in a room and
    // has no holder is moved.
    if (!restored || item.spawn.roomIndex == -1 || item.spawn.holderId != kNoUnit) return false;
    // Must precede putItemInRoom, which overwrites the room that the removal needs.
    removeItemFromWorld(item);
    putItemInRoom(item, holder->spawn.dungeonIndex, holder->spawn.roomIndex, holder->spawn.position);
    return false;
  }
  if (container == kContainerCount) return true;  // a gold pile, taken and released
  finishPlacement(*holder, item, false);
  // With no quick item chosen, the first identified item to reach the pack becomes it. The choice
  // counts from the first pack container, not from container 0.
  if (container >= kFirstPackContainer && item.spawn.identified && unitServices().quickItemChoice() < 0) {
    unitServices().setQuickItemChoice(static_cast<int32_t>(container - kFirstPackContainer));
  }
  return true;
}

void receiveItem(Unit& player, int32_t itemId) {
  core::recordCallf("receiveItem unit=%d item=%d", player.unitId, itemId);
  addItemToInventory(&player, itemId);
}

bool placeItemInSlot(Unit& unit, int32_t control, int32_t itemId) {
  // The -1 needs its own test because canPlaceItemAtSlot accepts it. That call also confirms that
  // the unit exists, so the dereference below holds.
  if (itemId == -1 || !canPlaceItemAtSlot(unit, control, itemId)) return false;
  Unit& item = *unitOf(itemId);
  if (control == kGoldControl) {
    // Gold has no container and the pile is used up, so nothing after this may run for it.
    takeGoldItem(unit, itemId, true);
    return true;
  }
  const uint32_t container = static_cast<uint32_t>(controlContainer(control));
  const bool worn = container == kBootsContainer || container == kGlovesContainer;
  // Boots and gloves must come off before another pair goes on; other containers are limited by
  // their capacity alone.
  if (worn && !isEmpty(unit, container)) return false;
  if (!appendItem(unit, container, itemId)) return false;
  // Equipping by hand identifies the item, whereas automatic placement sends an unidentified one
  // to the pack.
  if (container < kFirstPackContainer && !item.spawn.identified) identifyItem(item, true);
  if (worn) item.refreshUnitVisual(kWornVariant);
  if (container < kFirstPackContainer && container != kFirstRingContainer && container != kSecondRingContainer) {
    unit.refreshEquipmentHook(container);
  }
  item.spawn.holderId = unit.unitId;
  markStatsDirty(unit);
  const int32_t variant = classVariant(unit);
  // Worn items already have their own variant, which the class variant would replace.
  if (!worn && variant >= 0) item.refreshUnitVisual(variant);
  playUnitAudible(&item, kEquipSound, 0);
  takeIntoHands(item);
  return true;
}

// Takes the first item of the container. The id is returned only if it still names a unit; a stale
// one is removed from the list all the same and gives -1.
int32_t takeItemFromSlot(Unit& unit, int32_t control, bool dropHolder) {
  if (!unit.flags.hasInventory) return -1;
  const int32_t found = controlContainer(control);
  if (found < 0) return -1;
  const uint32_t container = static_cast<uint32_t>(found);
  core::IdArray& ids = unit.containers[container];
  const int32_t itemId = ids.count ? ids.items[0] : -1;
  if (ids.count) core::removeIdArrayAt(ids, 0);
  Unit* item = unitOf(itemId);
  if (container < kFirstPackContainer) {
    if (item && (container == kBootsContainer || container == kGlovesContainer))
      item->refreshUnitVisual(kGroundVariant);
    // Called after the removal, so the hook sees the container without the item. Rings are left
    // out, as they are when placed.
    if (container != kFirstRingContainer && container != kSecondRingContainer) unit.refreshEquipmentHook(container);
  }
  // Without dropHolder the item keeps naming this unit as its holder.
  if (dropHolder && item) {
    item->spawn.holderId = kNoUnit;
    item->refreshUnitVisual(kGroundVariant);
  }
  markStatsDirty(unit);
  if (itemId != -1) unit.removeAttachment(itemId);
  return item ? itemId : -1;
}

void placeHeldItemInSlot(Unit& player, int32_t controlId) {
  core::recordCallf("placeHeldItemInSlot unit=%d control=%d", player.unitId, controlId);
  const int32_t held = unitServices().heldItem();
  unitServices().setHeldItem(-1);
  placeItemInSlot(player, controlId, held);
}

void swapHeldItemWithSlot(Unit& player, int32_t controlId) {
  core::recordCallf("swapHeldItemWithSlot unit=%d control=%d", player.unitId, controlId);
  const int32_t held = unitServices().heldItem();
  unitServices().setHeldItem(-1);
  // The slot is emptied first, since boots and gloves are refused while their container is
  // occupied.
  const int32_t taken = takeItemFromSlot(player, controlId, true);
  if (held != -1) placeItemInSlot(player, controlId, held);
  // The id taken out, or -1 from an empty slot, goes out with the message; the hand itself is not
  // filled here.
  if (UnitClientSlots* slots = unitClientSlots()) slots->sendUnitCommand(kSwapMessage, taken);
}

// Takes the id out of its container and refreshes the equipment. The item's holder id, its
// attachment and the stats flag are left to the caller.
bool removeItemFromInventory(Unit& unit, int32_t itemId) {
  const int32_t found = containerOfItem(unit, itemId);
  if (found < 0) return false;
  const uint32_t container = static_cast<uint32_t>(found);
  core::IdArray& ids = unit.containers[container];
  const int32_t slot = static_cast<int32_t>(container) - static_cast<int32_t>(kFirstPackContainer);
  // Checked before the removal, so a count below 2 means the last item is leaving and the quick
  // choice would point at an empty slot.
  if (slot >= 0 && unitServices().quickItemChoice() == slot && ids.count < 2) unitServices().setQuickItemChoice(-1);
  for (uint32_t i = 0; i < ids.count; ++i) {
    if (ids.items[i] != itemId) continue;
    core::removeIdArrayAt(ids, i);
    break;
  }
  unit.refreshEquipmentHook(container);
  return true;
}

void clearInventory(Unit* unit) {
  core::recordCallf("clearInventory %d", unit ? unit->unitId : -1);
  if (!unit) return;
  unit->gold = 0;
  for (core::IdArray& container : unit->containers) {
    // Takes the first id until none is left. The id is copied before the removal, because the
    // entry it came from is gone afterwards, and the item's unit is released with it.
    while (container.count) {
      int32_t id = container.items[0];
      core::removeIdArrayAt(container, 0);
      unit->removeAttachment(id);
      gUnitTable().releaseUnit(id);
    }
  }
}

int32_t firstItemInContainer(const Unit& unit, uint32_t container) {
  if (container >= kContainerCount || !unit.containers[container].count) return -1;
  return unit.containers[container].items[0];
}

int32_t findItemOfType(const Unit& unit, int32_t unitTypeId) {
  for (const core::IdArray& ids : unit.containers) {
    // Ids that no longer name a unit are skipped.
    for (uint32_t i = 0; i < ids.count && i < kContainerCapacity; ++i) {
      const Unit* item = unitOf(ids.items[i]);
      if (item && item->spawn.unitTypeId == unitTypeId) return ids.items[i];
    }
  }
  return -1;
}

int32_t containerOfItem(const Unit& unit, int32_t itemId) {
  if (itemId == -1) return -1;
  for (uint32_t c = 0; c < kContainerCount; ++c) {
    const core::IdArray& ids = unit.containers[c];
    for (uint32_t i = 0; i < ids.count && i < kContainerCapacity; ++i) {
      if (ids.items[i] == itemId) return static_cast<int32_t>(c);
    }
  }
  return -1;
}

ContainerCounts containerItemCounts(const Unit& unit, uint32_t container) {
  ContainerCounts counts;
  if (container >= kContainerCount) return counts;
  const core::IdArray& ids = unit.containers[container];
  counts.items = ids.count;
  for (uint32_t i = 0; i < ids.count; ++i) {
    const Unit* item = unitOf(ids.items[i]);
    const uint32_t count = item ? item->spawn.stackCount : 0;
    // A stack count of zero stands for a single item, and so does an id without a unit: counts of
    // 0 and 5 add up to 6.
    counts.stacked += count ? count : 1;
  }
  return counts;
}

uint32_t packStackCount(const Unit& unit, int32_t packSlot) {
  // The slot counts from 0 within the pack; a number outside it gives 0.
  if (packSlot < 0 || packSlot >= static_cast<int32_t>(kPackContainerCount)) return 0;
  return containerItemCounts(unit, kFirstPackContainer + static_cast<uint32_t>(packSlot)).stacked;
}

uint32_t countItemsStackingWith(const Unit& unit, int32_t itemId) {
  const Unit* wanted = unitOf(itemId);
  if (!wanted) return 0;
  uint32_t total = 0;
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    const Unit* first = unitOf(firstItemInContainer(unit, c));
    if (!first || !areItemsAlike(*first, *wanted)) continue;
    // A scroll book carries its number in its own stack count, while other kinds are counted by
    // the ids in the container. Two alike containers of 3 and 2 potions give 5.
    total += first->baseKind == static_cast<int32_t>(UnitKind::kScrollBook) ? first->spawn.stackCount
                                                                            : unit.containers[c].count;
  }
  return total;
}

// The first matching container wins, and without a match the present choice stays.
void selectQuickItemOfType(Unit& player, int32_t unitTypeId) {
  core::recordCallf("selectQuickItemOfType unit=%d type=%d", player.unitId, unitTypeId);
  for (uint32_t c = kFirstPackContainer; c < kContainerCount; ++c) {
    const Unit* first = unitOf(firstItemInContainer(player, c));
    if (first && first->spawn.unitTypeId == unitTypeId) {
      unitServices().setQuickItemChoice(static_cast<int32_t>(c - kFirstPackContainer));
      return;
    }
  }
}

void removeItemFromWorld(Unit& item) {
  // The dungeon is told before the location is cleared, since the lookup needs the item's dungeon
  // index. An item in no room skips that step but is still deselected.
  if (item.spawn.roomIndex != -1) {
    if (world::DungeonInstance* instance = world::dungeonAt(item.spawn.dungeonIndex)) {
      instance->removeUnitFromDungeon(item.unitId);
    }
  }
  item.clearUnitLocation();
  unitServices().clearSelectedUnitIf(item.unitId);
}

void putItemInRoom(Unit& item, int32_t dungeonIndex, int32_t roomIndex, const core::Vector3& position) {
  // The item's own location is written even if no such dungeon exists; in that case no room lists
  // it.
  item.spawn.dungeonIndex = dungeonIndex;
  item.spawn.roomIndex = roomIndex;
  item.spawn.position = position;
  if (world::DungeonInstance* instance = world::dungeonAt(dungeonIndex)) {
    instance->addUnitToDungeon(item.unitId, &item, roomIndex);
  }
}

void identifyItem(Unit& item, bool announce) {
  // Set before the name is built, so that itemName already sees an identified item.
  item.spawn.identified = 1;
  if (!announce) return;
  char16_t name[256];
  itemName(&item, name, 256);
  postMessage(u"You identified a %s", name);
}

}  // namespace units

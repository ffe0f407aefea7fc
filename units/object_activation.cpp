/*
 * Turns the use of one unit into commands through the client slots, calls on the installed
 * ObjectUseSeams or a request for a level move. activateObject runs a fixed chain of tests and
 * stops at the first match, so the order of the tests decides what a unit with several traits
 * does. A level transition is the one match that goes on, into the item rules of useItem, where
 * units that matched nothing also end. Door state and the work of cabinets, shrines and pools are
 * reached through gSeams, which setObjectUseSeams can swap.
 */
#include "units/object_activation.h"

#include "core/call_trace.h"
#include "database/unit_vocabulary.h"
#include "units/door_units.h"
#include "units/merchant_cabinet.h"
#include "units/shrine_units.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_kinds.h"
#include "units/unit_predicates.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

using database::UnitKind;

constexpr int32_t kTradeCabinetType = 396;
constexpr int32_t kHiddenDoorType = 395;
constexpr uint32_t kCharacterFaction = 1;
constexpr uint32_t kMonsterFaction = 2;

enum Command : uint32_t {
  kTalk = 53,
  kPullLever = 54,
  kUseHiddenDoor = 55,
  kCloseDoor = 56,
  kOpenDoor = 57,
  kOpenContainer = 58,
  kPutOutTorch = 59,
  kPickUpGold = 60,
  kTakeOntoCursor = 61,
  kDropCursorItem = 62,
  kTakeIntoInventory = 63,
};

ObjectUseSeams gDefaultSeams;
// Not owned: an installed object must stay alive until another one or null is set. It is never
// null itself, so objectUseSeams can dereference it.
ObjectUseSeams* gSeams = &gDefaultSeams;

// Without client slots the command is dropped silently.
void sendUnit(uint32_t type, int32_t id) {
  if (UnitClientSlots* slots = unitClientSlots()) slots->sendUnitCommand(type, id);
}

bool isKind(const Unit& unit, UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

void useDoor(const Unit& door) {
  const DoorState state = objectUseSeams().doorState(door);
  // A locked door ignores the use. So does a moving one, because both idle tests below fail for
  // it.
  if (state.locked) return;
  if (isDoorOpenIdle(door)) {
    sendUnit(kCloseDoor, door.unitId);
  } else if (isDoorClosedIdle(door)) {
    sendUnit(kOpenDoor, door.unitId);
  }
}

// Rule 10 asks for the level move and lets the later rules still look at the unit.
void requestTransition(const Unit& unit) {
  // The two entry types pass their own unit id with the request, the other two pass -1.
  switch (unit.spawn.unitTypeId) {
    case kDungeonExitType: unitServices().requestLevelMove(1, -1); break;
    case kDungeonNextLevelType: unitServices().requestLevelMove(2, -1); break;
    case kDungeonEntryType: unitServices().requestLevelMove(3, unit.unitId); break;
    case kCryptEntryType: unitServices().requestLevelMove(4, unit.unitId); break;
    default: break;
  }
}

void useItem(const Unit& unit) {
  // Tested ahead of the pickupable flag, so a torch can be put out without being an item one can
  // take.
  if (isKind(unit, UnitKind::kFurniture) && isLightCaster(unit)) {
    sendUnit(kPutOutTorch, unit.unitId);
    return;
  }
  if (isKind(unit, UnitKind::kCollectable)) return;
  // A dead unit of the monster faction stops here even when its pickupable flag is set.
  if (unit.isDead() && unit.item.faction == kMonsterFaction) return;
  if (!unit.flags.pickupable) return;
  // Gold leaves before the inventory test, so an open inventory screen makes no difference to it.
  if (isKind(unit, UnitKind::kGold)) {
    sendUnit(kPickUpGold, unit.unitId);
    return;
  }
  if (unitServices().inventoryScreenOpen()) {
    // The item is going onto the cursor, so one already held there (an id other than -1) is
    // dropped first. The order of the two commands matters.
    if (unitServices().heldItem() != -1) {
      if (UnitClientSlots* slots = unitClientSlots()) slots->sendCommand(kDropCursorItem);
    }
    sendUnit(kTakeOntoCursor, unit.unitId);
    return;
  }
  sendUnit(kTakeIntoInventory, unit.unitId);
}

}  // namespace

ObjectUseSeams::~ObjectUseSeams() = default;
// The doors, cabinets, shrines and pools of the unit kinds; a unit of
// another class does nothing.
DoorState ObjectUseSeams::doorState(const Unit& door) const {
  const auto* d = dynamic_cast<const DoorUnit*>(&door);
  if (!d) return {};
  return {d->locked != 0, d->open != 0, d->state != 0};
}
void ObjectUseSeams::openTradeCabinet(Unit& cabinet) {
  if (auto* c = dynamic_cast<TradeCabinetUnit*>(&cabinet)) units::openTradeCabinet(*c);
}
void ObjectUseSeams::useShrine(Unit& shrine) {
  if (auto* s = dynamic_cast<ShrineUnit*>(&shrine)) units::useShrine(*s);
}
void ObjectUseSeams::useIdentifyShrine(Unit& shrine) {
  if (auto* s = dynamic_cast<SingleShotShrineUnit*>(&shrine)) units::useIdentifyShrine(*s);
}
void ObjectUseSeams::usePool(Unit& pool) {
  if (auto* p = dynamic_cast<PoolUnit*>(&pool)) units::usePool(*p);
}

ObjectUseSeams& objectUseSeams() { return *gSeams; }
void setObjectUseSeams(ObjectUseSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

bool isDoorOpenIdle(const Unit& door) {
  const DoorState state = objectUseSeams().doorState(door);
  return state.open && !state.moving;
}

// Not the opposite of isDoorOpenIdle: while the door moves, both return false.
bool isDoorClosedIdle(const Unit& door) {
  const DoorState state = objectUseSeams().doorState(door);
  return !state.open && !state.moving;
}

void activateObject(int32_t unitId) {
  Unit* unit = unitId == kNoUnit ? nullptr : gUnitTable().unitAt(unitId);
  if (!unit) return;
  const int32_t player = unitServices().localPlayerId();
  if (unit->spawn.unitTypeId == kTradeCabinetType) {
    objectUseSeams().openTradeCabinet(*unit);
    return;
  }
  // Comes before the tests by kind: a lever or container of faction 1 is talked to, not used.
  if (unit->item.faction == kCharacterFaction) {
    sendUnit(kTalk, unitId);
    return;
  }
  if (isKind(*unit, UnitKind::kLever)) {
    sendUnit(kPullLever, unitId);
    return;
  }
  // Matched by type ahead of the door kind, so a hidden door never reaches the lock and motion
  // tests of useDoor.
  if (unit->spawn.unitTypeId == kHiddenDoorType) {
    sendUnit(kUseHiddenDoor, unitId);
    return;
  }
  if (isKind(*unit, UnitKind::kDoor)) {
    useDoor(*unit);
    return;
  }
  if (isKind(*unit, UnitKind::kContainer)) {
    if (UnitClientSlots* slots = unitClientSlots()) slots->sendValueCommand(kOpenContainer, unitId, player);
    return;
  }
  if (isKind(*unit, UnitKind::kShrine) || isKind(*unit, UnitKind::kShrineSingleShot) ||
      isKind(*unit, UnitKind::kPool)) {
    // The calls below take no player argument, so the user's id is left in the unit before them.
    unit->spawn.targetUnitId = player;
    if (isKind(*unit, UnitKind::kShrine)) {
      objectUseSeams().useShrine(*unit);
    } else if (isKind(*unit, UnitKind::kShrineSingleShot)) {
      objectUseSeams().useIdentifyShrine(*unit);
    } else {
      objectUseSeams().usePool(*unit);
    }
    return;
  }
  // No return here: a transition also passes through the item rules, which send nothing for it
  // unless it is pickupable.
  if (isKind(*unit, UnitKind::kLevelTransition)) requestTransition(*unit);
  useItem(*unit);
}

}  // namespace units

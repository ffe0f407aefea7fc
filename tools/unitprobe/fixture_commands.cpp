/*
 * Runs the script lines that work or inspect fixtures, and prints their state for the show line.
 * runFixtureCommand picks the branch by the command word, finds units by id in the global unit
 * table and calls the game's own functions on them; helpers parse the sub-words and report whether
 * they knew them. Its return value says whether the command belongs here, while ok says whether
 * the arguments made sense, so the caller can try the next group of commands only on false.
 * showFixture picks its line by the unit's dynamic type.
 */
#include "tools/unitprobe/fixture_commands.h"

#include <cstdint>
#include <cstdio>

#include "units/door_units.h"
#include "units/merchant_cabinet.h"
#include "units/merchant_restock.h"
#include "units/prop_units.h"
#include "units/shrine_units.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace unitprobe {

namespace {

// Null when the next word is no number, as well as when the table gives no unit for it, so callers
// need a single test. A failed read also leaves the stream failed, and later reads from the same
// line fail with it.
units::Unit* readUnit(std::istringstream& in) {
  int32_t id = -1;
  return in >> id ? units::gUnitTable().unitAt(id) : nullptr;
}

// printf receives a float as a double in any case; this makes the conversion explicit.
double d(float f) { return static_cast<double>(f); }

// What activation does with the object once its target is the user.
bool useObject(units::Unit& object) {
  // The object's dynamic type chooses the action, and the first cast that succeeds wins. Lever and
  // vertical door are cast only as a test, since their functions are called with the plain unit.
  if (auto* shrine = dynamic_cast<units::ShrineUnit*>(&object)) {
    units::useShrine(*shrine);
  } else if (auto* identify = dynamic_cast<units::SingleShotShrineUnit*>(&object)) {
    units::useIdentifyShrine(*identify);
  } else if (auto* pool = dynamic_cast<units::PoolUnit*>(&object)) {
    units::usePool(*pool);
  } else if (auto* door = dynamic_cast<units::DoorUnit*>(&object)) {
    units::toggleDoor(*door);
  } else if (dynamic_cast<units::VerticalDoorUnit*>(&object)) {
    units::operateVerticalDoor(object);
  } else if (dynamic_cast<units::LeverUnit*>(&object)) {
    units::pullLever(object);
  } else {
    return false;
  }
  return true;
}

// Returns false for an unknown word before anything is done to the door, and the caller turns that
// into a refused line.
bool doorCommand(units::DoorUnit& door, const std::string& what, std::istringstream& in) {
  if (what == "open") {
    units::openDoor(door);
  } else if (what == "close") {
    units::closeDoor(door);
  } else if (what == "toggle") {
    units::toggleDoor(door);
  } else if (what == "lock") {
    std::string key;
    // The key word is optional: "lock key" passes true, while a bare "lock" or any other word
    // after it passes false and is still accepted.
    units::lockDoor(door, (in >> key) && key == "key");
  } else {
    return false;
  }
  return true;
}

// Sets the current value as given, with no clamp to the unit's maximum, so a script can set up
// states such as health above full or below zero.
bool setVital(units::Unit& unit, const std::string& pool, float value) {
  if (pool == "health") {
    unit.current.health = value;
  } else if (pool == "stamina") {
    unit.current.stamina = value;
  } else if (pool == "mana") {
    unit.current.mana = value;
  } else {
    return false;
  }
  return true;
}

// A ware whose id has no unit in the table is still listed, with type -1, level 0 and identified
// 0, so the line count matches the stock count.
void printStock(const units::TradeCabinetUnit& cabinet) {
  for (uint32_t i = 0; i < cabinet.stock.count; ++i) {
    const units::StockEntry& ware = cabinet.stock.items[i];
    const units::Unit* item = units::gUnitTable().unitAt(ware.itemId);
    std::printf("ware %d type=%d level=%d price=%u identified=%d\n", ware.itemId, item ? item->spawn.unitTypeId : -1,
                item ? item->spawn.level : 0, ware.price, item ? item->spawn.identified : 0);
  }
}

// A cabinet without a restock record reads as 0 seconds here and as not paused below, so the show
// line alone does not tell it from one whose time has run out.
double restockSeconds(int32_t cabinetId) {
  const units::MerchantRestockRecord* record = units::gMerchantRestockList().find(cabinetId);
  return record ? d(record->secondsLeft) : 0.0;
}

int restockPaused(int32_t cabinetId) {
  const units::MerchantRestockRecord* record = units::gMerchantRestockList().find(cabinetId);
  return record ? record->paused : 0;
}

// -1 marks a door with no portal, apart from a portal whose open flag is 0.
int portalOpen(int32_t portalIndex) {
  const world::Portal* p = world::portalAt(world::gDungeonRegistry().current(), portalIndex);
  return p ? p->open : -1;
}

}  // namespace

// For a command that is not handled here, ok is left as the caller set it; each handled command
// assigns it.
bool runFixtureCommand(const std::string& command, std::istringstream& in, bool& ok) {
  if (command == "use") {
    units::Unit* user = readUnit(in);
    units::Unit* object = readUnit(in);
    ok = user && object;
    if (ok) {
      // useObject is given only the object, so the user has to be recorded as its target first.
      // The target stays set even if the object then turns out to be of no usable kind and the
      // line is refused.
      object->spawn.targetUnitId = user->unitId;
      ok = useObject(*object);
    }
  } else if (command == "door") {
    auto* door = dynamic_cast<units::DoorUnit*>(readUnit(in));
    std::string what;
    ok = door && (in >> what) && doorCommand(*door, what, in);
  } else if (command == "lever" || command == "gate" || command == "extinguish") {
    // Unlike use, these three do not check the unit's kind: the command word alone picks the
    // function, and whatever unit the id names is passed to it.
    units::Unit* unit = readUnit(in);
    ok = unit != nullptr;
    if (ok && command == "lever") units::pullLever(*unit);
    if (ok && command == "gate") units::operateVerticalDoor(*unit);
    if (ok && command == "extinguish") units::extinguishTorch(*unit);
  } else if (command == "doorblock") {
    auto* door = dynamic_cast<units::DoorUnit*>(readUnit(in));
    ok = door != nullptr;
    if (ok) {
      // The array starts uninitialised, so the dump relies on encodeDoorBlock filling all
      // kDoorBlockSize bytes. Each byte prints as two hex digits in storage order, so 0x0A shows
      // as 0a.
      uint8_t block[units::kDoorBlockSize];
      units::encodeDoorBlock(*door, block);
      for (uint8_t b : block) std::printf("%02x", b);
      std::printf("\n");
    }
  } else if (command == "open") {
    units::Unit* container = readUnit(in);
    // The opener is passed on as a bare number and not looked up, so a script may name an id that
    // has no unit.
    int32_t opener = -1;
    ok = container && (in >> opener);
    if (ok) units::openContainer(*container, opener);
  } else if (command == "restock" || command == "stock") {
    auto* cabinet = dynamic_cast<units::TradeCabinetUnit*>(readUnit(in));
    ok = cabinet != nullptr;
    if (ok && command == "restock") units::restockTradeCabinet(*cabinet);
    if (ok && command == "stock") printStock(*cabinet);
  } else if (command == "vitals") {
    units::Unit* unit = readUnit(in);
    std::string pool;
    float value = 0.0f;
    // The order of the tests matters: setVital runs only once both words have been read, so a bad
    // number leaves the unit unchanged.
    ok = unit && (in >> pool >> value) && setVital(*unit, pool, value);
  } else {
    return false;
  }
  return true;
}

bool showFixture(units::Unit& unit) {
  // The first cast that succeeds decides the line, so a type has to be tested before any type it
  // derives from.
  if (auto* shrine = dynamic_cast<units::ShrineUnit*>(&unit)) {
    std::printf("shrine timer=%.4f\n", d(shrine->rechargeTimer));
  } else if (auto* pool = dynamic_cast<units::PoolUnit*>(&unit)) {
    std::printf("pool charges=%d timer=%.4f lift=%.4f\n", pool->charges, d(pool->rechargeTimer), d(pool->particleLift));
  } else if (auto* identify = dynamic_cast<units::SingleShotShrineUnit*>(&unit)) {
    std::printf("identify charged=%d\n", identify->charged);
  } else if (auto* door = dynamic_cast<units::DoorUnit*>(&unit)) {
    std::printf("door state=%d open=%d locked=%d time=%.4f portal=%d\n", door->state, door->open, door->locked,
                d(door->animationTime), portalOpen(door->portalIndex));
  } else if (auto* gate = dynamic_cast<units::VerticalDoorUnit*>(&unit)) {
    std::printf("gate state=%d time=%.4f height=%.4f shift=%.4f\n", gate->state, d(gate->time),
                d(gate->spawn.position.y), d(gate->shift));
  } else if (auto* lever = dynamic_cast<units::LeverUnit*>(&unit)) {
    std::printf("lever state=%d time=%.4f controls=%d,%d\n", lever->state, d(lever->animationTime),
                lever->controlled[0], lever->controlled[1]);
  } else if (auto* cabinet = dynamic_cast<units::TradeCabinetUnit*>(&unit)) {
    std::printf("cabinet open=%u seconds=%.4f paused=%d\n", cabinet->open, restockSeconds(cabinet->unitId),
                restockPaused(cabinet->unitId));
  } else if (auto* prop = dynamic_cast<units::PropUnit*>(&unit)) {
    const core::Color4& light = prop->unitLightBlock();
    const core::BoundingBox& box = prop->bounds.mainLocalBox;
    // The box is printed as its extents in x, z, then y: a box from (-1, 0, -2) to (1, 3, 2) gives
    // 2, 4, 3.
    std::printf("prop torch=%d timer=%.4f light=%.4f,%.4f,%.4f,%.4f mass=%.4f box=%.4f,%.4f,%.4f\n", prop->torchState,
                d(prop->burnOutTimer), d(light.r), d(light.g), d(light.b), d(light.a), d(prop->motion.mass),
                d(box.max.x - box.min.x), d(box.max.z - box.min.z), d(box.max.y - box.min.y));
  } else {
    return false;
  }
  return true;
}

}  // namespace unitprobe

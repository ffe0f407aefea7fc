/*
 * Runs the script lines for loot tiers, held item records, prices and item drops. runLootCommand
 * reads the numbers as signed and tests or raises them before the casts to unsigned, since a
 * negative one would otherwise turn into a huge value. Drops and spawned items are placed at
 * roomMiddle, so room 0 of the current dungeon has to exist before those lines run.
 */
#include "tools/unitprobe/loot_commands.h"

#include <cstdint>
#include <cstdio>

#include "units/held_items.h"
#include "units/loot_generator.h"
#include "units/merchant_prices.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace unitprobe {

namespace {

// The middle of the probe's room 0, on its floor.
core::Vector3 roomMiddle() {
  // The result is half the box's size without its minimum added, which is the middle only for a
  // box that starts at the origin. The probe's first room, 32 by 32, gives (16, 0, 16).
  const world::Room* room = world::gDungeonRegistry().current()->roomAt(0);
  const core::BoundingBox& box = room->plan.box;
  return {(box.max.x - box.min.x) * 0.5f, 0.0f, (box.max.z - box.min.z) * 0.5f};
}

void printRecord(const units::HeldItemRecord& r) {
  std::printf("held id=%d type=%d level=%d flags=%d\n", r.holderId, r.itemUnitType, r.itemLevel, r.flags);
}

}  // namespace

bool runLootCommand(const std::string& command, std::istringstream& in, bool& ok) {
  if (command == "tier") {
    long level = 0;
    ok = static_cast<bool>(in >> level) && level >= 0;
    if (ok) std::printf("tier=%u\n", units::lootTier(static_cast<uint32_t>(level)));
  } else if (command == "held") {
    std::string what;
    ok = static_cast<bool>(in >> what);
    int32_t id = 0, type = 0, level = 0, flags = 0;
    units::HeldItemRecord record;
    if (ok && what == "next") {
      std::printf("held next=%u\n", units::nextHeldItemId());
    } else if (ok && what == "add") {
      ok = static_cast<bool>(in >> id >> type >> level >> flags);
      if (ok) units::addHeldItem(id, type, level, flags);
    } else if (ok && what == "take") {
      ok = static_cast<bool>(in >> id);
      if (ok && units::takeHeldItem(id, record)) printRecord(record);
      // Nothing found is told by a zero holder and type, so this relies on the record starting
      // zeroed and staying so when takeHeldItem fails. The line still counts as understood.
      if (ok && record.holderId == 0 && record.itemUnitType == 0) std::printf("held none\n");
    } else if (ok && what == "reset") {
      units::resetHeldItemRegistry();
    } else {
      ok = false;
    }
  } else if (command == "price") {
    int32_t id = -1;
    ok = static_cast<bool>(in >> id);
    if (ok) std::printf("price=%u sell=%u\n", units::merchantPrice(id), units::merchantSellPrice(id));
  } else if (command == "loot") {
    int32_t kind = 0, a = 1, b = 1;
    // A kind outside 0 to 13 refuses the line, whereas a and b below 1 are raised to 1: "loot 3 0
    // 5" drops with 1 and 5.
    ok = static_cast<bool>(in >> kind >> a >> b) && kind >= 0 && kind < 14;
    if (ok)
      units::gLootGenerator().dropLoot(0, 0, a < 1 ? 1u : static_cast<uint32_t>(a),
                                       b < 1 ? 1u : static_cast<uint32_t>(b), roomMiddle(),
                                       static_cast<uint32_t>(kind));
  } else if (command == "spawnitem") {
    int32_t level = 1, kind = 0, id = -1;
    // All three numbers are required. A level below 1 is raised to 1, but the id goes through
    // unchecked, negative or not.
    ok = static_cast<bool>(in >> level >> kind >> id) && kind >= 0;
    if (ok) {
      const int32_t result = units::gLootGenerator().spawnItemOfType(
          0, 0, level < 1 ? 1u : static_cast<uint32_t>(level), static_cast<uint32_t>(kind), roomMiddle(), id);
      std::printf("spawnitem result=%d\n", result);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace unitprobe

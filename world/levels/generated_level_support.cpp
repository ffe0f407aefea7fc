/*
 * Helpers for level generators: they find and move the player, look up the current culture and
 * locale description, and prepare text. A missing player, room or record gives a default, a null
 * or no action, so callers must check the pointers they get.
 */
#include "world/levels/generated_level_support.h"

#include <algorithm>

#include "core/bounding_box.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

PlayerPlace playerPlace() {
  PlayerPlace place;
  WorldUnits& units = worldUnits();
  // Without a player unit the default PlayerPlace is returned.
  if (const units::Unit* player = units.unitAt(worldSeams().playerUnitId())) {
    place.roomId = units.roomOf(*player);
    place.position = units.position(*player);
    const core::BoundingBox box = units.worldBox(*player);
    place.height = box.max.y - box.min.y;
  }
  return place;
}

void movePlayerToCentre(int32_t roomId) {
  DungeonInstance* instance = gDungeonRegistry().current();
  const Room* room = instance ? instance->roomAt(roomId) : nullptr;
  if (!room) return;
  // The point is relative to the room's low corner: a box from x 20 to 32 gives 6, not 26. Half
  // the player's height lifts it off the floor.
  const core::Vector3 centre{(room->plan.box.max.x - room->plan.box.min.x) * 0.5f, playerPlace().height * 0.5f,
                             (room->plan.box.max.z - room->plan.box.min.z) * 0.5f};
  worldSeams().movePlayerToRoomPoint(roomId, centre);
}

const CultureRecord* cultureAt(int32_t index) {
  // A negative index means no culture and gives null.
  return index >= 0 ? core::ptrArrayAt(gDungeonRegistry().cultures, static_cast<uint32_t>(index)) : nullptr;
}

const LocaleDescription* currentLocaleDescription() {
  const int32_t id = gDungeonRegistry().currentDescriptionId;
  return id >= 0 ? findLocaleDescription(static_cast<uint32_t>(id)) : nullptr;
}

std::u16string decimalText(int32_t value) {
  const std::string digits = std::to_string(value);
  // Decimal digits and the minus sign are ASCII, so widening each char is enough.
  return std::u16string(digits.begin(), digits.end());
}

void copyAreaName(const std::u16string& name, char16_t* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  const size_t n = std::min<size_t>(name.size(), capacity - 1);
  std::copy_n(name.data(), n, buffer);
  buffer[n] = 0;
}

}  // namespace world

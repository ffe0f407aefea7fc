#pragma once
// A room of a dungeon instance: what the application frame reads of it.
#include <cstdint>
#include <vector>

namespace world {

struct Room {
  int32_t id = -1;
  std::vector<int32_t> unitIds;
  std::vector<int32_t> portalIds;
};

// Removes the unit from the room's unit lists.
void unitLeavesRoom(Room* room, int32_t unitId, int32_t reserved);

}  // namespace world

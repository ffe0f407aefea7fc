#include "world/room.h"

#include <algorithm>

#include "core/call_trace.h"

namespace world {

void unitLeavesRoom(Room* room, int32_t unitId, int32_t) {
  core::recordCallf("unitLeavesRoom %d", unitId);
  if (room) std::erase(room->unitIds, unitId);
}

}  // namespace world

#pragma once
// Finding a room's exit openings by their keys.
#include <cstdint>

#include "world/plan/room_plan.h"

namespace world {

struct Room;

// The first exit opening whose wall, slot and storey are the given ones; null when none.
const WallOpening* findRoomOpening(const Room& room, int32_t wallIndex, int32_t slotIndex, int32_t storey);

}  // namespace world

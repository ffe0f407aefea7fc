#pragma once
// The named room hooks belong to the game-flow layer above the world; a room
// definition only lists them. The flow layer's runner is installed at start.
#include <cstdint>

namespace world {

using RoomHookRunner = void (*)(int32_t index);

// Null uninstalls: listed hooks then run nothing.
void setRoomHookRunner(RoomHookRunner runner);
void runRoomHook(int32_t index);

}  // namespace world

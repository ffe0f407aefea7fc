#include "world/language/room_hook_runner.h"

namespace world {

namespace {
RoomHookRunner gRunner = nullptr;
}  // namespace

void setRoomHookRunner(RoomHookRunner runner) { gRunner = runner; }

void runRoomHook(int32_t index) {
  if (gRunner) gRunner(index);
}

}  // namespace world

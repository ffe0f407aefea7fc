#pragma once
// The console commands that act on the local player's unit, the selection,
// the camera, the pause flag and the program itself (saves, faults).
#include <cstdint>

#include "app/camera_distance.h"

namespace app {

class GameClient;

void registerPlayerConsoleCommands();

}  // namespace app

#pragma once
// The console commands that act on the local player's unit, the selection,
// the camera, the pause flag and the program itself (saves, faults).
#include <cstdint>

namespace app {

class GameClient;

void registerPlayerConsoleCommands();

// cameraDistance += step, kept within -600..60; below 0 the preen view is on.
void stepCameraDistance(GameClient& client, float step);
// The input map's held keys and mouse messages bring the camera closer.
void nudgeCameraCloser();

}  // namespace app

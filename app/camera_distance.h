#pragma once
// The console camera's distance: below 0 the preen view orbits the player.

namespace app {

class GameClient;

// Adds the step, keeps the distance within -600..60 and switches the preen
// view on below 0, off at 0 and above.
void stepCameraDistance(GameClient& client, float step);
// A step of 30 towards the player on the running game's client.
void nudgeCameraCloser();

}  // namespace app

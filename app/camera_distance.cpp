/*
 * Steps the client's camera distance and lets its sign decide the preen view.
 */
#include "app/camera_distance.h"

#include <algorithm>

#include "app/game_client.h"

namespace app {

void stepCameraDistance(GameClient& client, float step) {
  client.cameraDistance = std::clamp(client.cameraDistance + step, -600.0f, 60.0f);
  if (client.cameraDistance >= 0.0f) {
    // Runs on each step that ends at 0 or above, even with the mode already off.
    client.setPreenMode(false);
  } else if (!client.preenMode) {
    client.setPreenMode(true);
  }
}

void nudgeCameraCloser() {
  if (gGameClient) stepCameraDistance(*gGameClient, 30.0f);
}

}  // namespace app

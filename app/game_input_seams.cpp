#include "app/game_input_seams.h"

#include "app/camera_distance.h"
#include "app/game_client.h"

namespace app {

bool GameInputSeams::gameClientExists() { return gGameClient != nullptr; }
bool GameInputSeams::gameRunning() { return gGameClient && gGameClient->gameRunning; }
bool GameInputSeams::playerUnitExists() { return gGameClient && gGameClient->localPlayerUnit(); }
void GameInputSeams::nudgeCameraCloser() { app::nudgeCameraCloser(); }
// Mouse-look steering of the player's unit is not built yet: the movement is measured and dropped.
void GameInputSeams::recordMouseMove(int32_t, int32_t) {}

GameInputSeams& gameInputSeams() {
  static GameInputSeams seams;
  return seams;
}

}  // namespace app

/*
 * Answers the input map from whichever game client exists at the moment of the call; without one
 * the checks are false and mouse movement is dropped.
 */
#include "app/game_input_seams.h"

#include "app/camera_distance.h"
#include "app/game_client.h"
#include "units/unit.h"

namespace app {

bool GameInputSeams::gameClientExists() { return gGameClient != nullptr; }
bool GameInputSeams::gameRunning() { return gGameClient && gGameClient->gameRunning; }
bool GameInputSeams::playerUnitExists() { return gGameClient && gGameClient->localPlayerUnit(); }
// The app:: prefix reaches the free function; without it the method would call itself without end.
void GameInputSeams::nudgeCameraCloser() { app::nudgeCameraCloser(); }
void GameInputSeams::recordMouseMove(int32_t dx, int32_t dy) {
  if (units::Unit* player = gGameClient ? gGameClient->localPlayerUnit() : nullptr)
    player->intent.recordMouseMove(dx, dy);
}

GameInputSeams& gameInputSeams() {
  static GameInputSeams seams;
  return seams;
}

}  // namespace app

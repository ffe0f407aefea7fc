#include "app/game_pause_seams.h"

#include "app/game_client.h"

namespace app {

// Without a game client there is nothing to save or restart.
void GamePauseSeams::saveCurrentGame() {
  if (gGameClient) gGameClient->saveCurrentGame();
}

void GamePauseSeams::requestRestart(bool toWorldMap) {
  if (!gGameClient) return;
  gGameClient->restartRequested = 1;
  gGameClient->restartToWorldMap = toWorldMap ? 1 : 0;
}

void GamePauseSeams::clearResumeSave() {
  if (gGameClient) gGameClient->setResumeSave(nullptr, 0);
}

GamePauseSeams& gamePauseSeams() {
  static GamePauseSeams seams;
  return seams;
}

}  // namespace app

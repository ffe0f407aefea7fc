#include "app/game_creation_seams.h"

#include "app/game_client.h"

namespace app {

// Without a game client there is no player to make or save.
void GameCreationSeams::setPlayerClassAndName(int32_t unitType, const char16_t* name) {
  if (gGameClient) gGameClient->setPlayerClassAndName(unitType, name);
}

void GameCreationSeams::giveStartingItems(int32_t unitType) {
  if (gGameClient) gGameClient->giveStartingItems(unitType);
}

void GameCreationSeams::pumpSessionMessages() {
  if (gGameClient) gGameClient->pumpSessionMessages();
}

void GameCreationSeams::saveCurrentGame() {
  if (gGameClient) gGameClient->saveCurrentGame();
}

GameCreationSeams& gameCreationSeams() {
  static GameCreationSeams seams;
  return seams;
}

}  // namespace app

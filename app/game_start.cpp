// Game start and reset land with their own issue; until then starting a game
// creates nothing and reset has nothing to empty.
#include "app/game_client.h"
#include "core/call_trace.h"

namespace app {

bool GameClient::startLocalGame() {
  core::recordCall("startLocalGame");
  return true;
}

void GameClient::resetGame() { core::recordCall("resetGame"); }

}  // namespace app

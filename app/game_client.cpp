#include "app/game_client.h"

namespace app {

GameClient* gGameClient = nullptr;

GameClient::GameClient() = default;
GameClient::~GameClient() = default;

void GameClient::setPlayerClassAndName(uint32_t unitType, const char16_t* name) {
  playerClass_ = unitType;
  playerName_ = name ? name : u"";
}

bool GameClient::startLocalGame() { return true; }
void GameClient::resetGame() {}
// The message loop lands with the frame driver; until then it ends at once.
int GameClient::runMessageLoop() { return 0; }
void GameClient::releaseClientTextures() {}
void GameClient::destroyGameClient() {}

}  // namespace app

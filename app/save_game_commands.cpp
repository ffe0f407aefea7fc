// The console's save and load commands, for the local player's unit.
#include "app/game_client.h"
#include "app/save_game.h"

namespace app {

void saveGameCommand(const char16_t* name) { saveGame(name, gGameClient ? gGameClient->localPlayerUnit() : nullptr); }

void loadGameCommand(const char16_t* name) { loadGame(name, gGameClient ? gGameClient->localPlayerUnit() : nullptr); }

}  // namespace app

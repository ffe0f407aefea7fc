// Game start and reset land with their own issue; until then starting a game
// only enters its first locale (an empty dungeon instance, whose frames the
// renderer clears and presents) and reset has nothing to empty.
#include "app/game_client.h"
#include "core/call_trace.h"
#include "core/config_table.h"
#include "world/dungeon_registry.h"

namespace app {

bool GameClient::startLocalGame() {
  core::recordCall("startLocalGame");
  auto& config = core::gConfig();
  const char16_t* start = config.getConfigString(cfg::kLocaleStart);
  world::enterLocaleByName(config.getConfigInt(cfg::kEditorModeStart) != 0 && start ? start : u"mainmenu");
  return true;
}

void GameClient::resetGame() { core::recordCall("resetGame"); }

}  // namespace app

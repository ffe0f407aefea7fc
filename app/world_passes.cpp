// The per-frame world passes land with their own issue; until then each pass
// only records that it ran.
#include "app/game_client.h"
#include "core/call_trace.h"

namespace app {

void GameClient::thinkUnits() { core::recordCall("thinkUnits"); }
void GameClient::updateUnits() { core::recordCall("updateUnits"); }
void GameClient::collideAllUnitPairs() { core::recordCall("collideAllUnitPairs"); }
void GameClient::collideAllWithEnvironment() { core::recordCall("collideAllWithEnvironment"); }
void GameClient::stopFarUnitAudibles() { core::recordCall("stopFarUnitAudibles"); }
void GameClient::drawAimingMarkPass() { core::recordCall("drawAimingMarkPass"); }
void GameClient::pickHoverTarget() { core::recordCall("pickHoverTarget"); }
void GameClient::drawCursor() { core::recordCall("drawCursor"); }
void GameClient::dropPendingItem() { core::recordCall("dropPendingItem"); }

}  // namespace app

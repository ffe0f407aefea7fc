#pragma once
// The game client's answers to the client's message processor: the pause
// flag, the cursor item, the shop, the quick bar and the selection.
#include "app/game_client.h"
#include "flow/game_client_seams.h"
#include "ui/hud_screen.h"

namespace app {

class GameFlowSeams : public flow::GameClientSeams {
 public:
  explicit GameFlowSeams(GameClient& client) : client_(client) {}
  void setPaused(bool paused) override { client_.setPaused(paused); }
  void takeItemOnCursor(int32_t unitId) override { client_.takeItemOnCursor(unitId); }
  void dropPendingItem() override { client_.dropPendingItem(); }
  void sellPendingItem() override { client_.sellPendingItem(); }
  void clearCursorItem() override { client_.pendingItem = -1; }
  void setPendingQuickSlot(int32_t slot) override { ui::gHudScreen().quickSlot = slot; }
  void releaseSelectedUnit() override { client_.releaseSelectedUnit(); }

 private:
  GameClient& client_;
};

}  // namespace app

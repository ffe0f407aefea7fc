#pragma once
// The game client's flags as the character panel and the shop set them: the
// no-drop marker drawn beside the cursor and the movement commands' flag.
#include "app/game_client.h"
#include "ui/panel_client_seams.h"

namespace app {

class GamePanelSeams : public ui::PanelClientSeams {
 public:
  explicit GamePanelSeams(GameClient& client) : client_(client) {}
  bool noDropMarker() const override { return client_.noDropCursor != 0; }
  void setNoDropMarker(bool on) override { client_.noDropCursor = on ? 1 : 0; }
  bool movementAllowed() const override { return client_.playerControl != 0; }
  void setMovementAllowed(bool on) override { client_.playerControl = on ? 1 : 0; }

 private:
  GameClient& client_;
};

}  // namespace app

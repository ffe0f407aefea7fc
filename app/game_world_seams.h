#pragma once
// The game client's answers to rooms and dungeon instances: its player and
// selected units, the device-reset pause.
#include "app/game_client.h"
#include "world/world_seams.h"

namespace app {

class GameWorldSeams : public world::WorldSeams {
 public:
  explicit GameWorldSeams(GameClient& client) : client_(client) {}
  int32_t playerUnitId() const override { return client_.playerUnits[0]; }
  int32_t selectedUnitId() const override { return client_.selectedUnit; }
  bool deviceUnavailable() const override { return client_.pausedForDeviceReset != 0; }
  void setDeviceUnavailable(bool flag) override { client_.pausedForDeviceReset = flag ? 1 : 0; }
  void setPaused(bool paused) override { client_.setPaused(paused); }

 private:
  GameClient& client_;
};

}  // namespace app

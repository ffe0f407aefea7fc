#pragma once
// The input map's view of the running game.
#include "ui/input_seams.h"

namespace app {

class GameInputSeams final : public ui::InputSeams {
 public:
  bool gameClientExists() override;
  bool gameRunning() override;
  bool playerUnitExists() override;
  void nudgeCameraCloser() override;
  void recordMouseMove(int32_t dx, int32_t dy) override;
};

GameInputSeams& gameInputSeams();

}  // namespace app

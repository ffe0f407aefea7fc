#pragma once
// The pause overlay's view of the running game.
#include "ui/pause_screen.h"

namespace app {

class GamePauseSeams final : public ui::PauseSeams {
 public:
  void saveCurrentGame() override;
  void requestRestart(bool toWorldMap) override;
  void clearResumeSave() override;
};

GamePauseSeams& gamePauseSeams();

}  // namespace app

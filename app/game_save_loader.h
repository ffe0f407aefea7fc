#pragma once
// The load screen's way into the game client: loading a listed save into
// the player's unit and naming it as the save to resume with.
#include "app/game_client.h"
#include "ui/load_game_screen.h"

namespace app {

class GameSaveLoader : public ui::SavedGameLoader {
 public:
  explicit GameSaveLoader(GameClient& client) : client_(client) {}
  bool loadSavedGame(const char16_t* name) override;
  void setResumeSave(const char16_t* name, uint32_t level) override { client_.setResumeSave(name, level); }

 private:
  GameClient& client_;
};

}  // namespace app

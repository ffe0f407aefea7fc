#pragma once
// Character creation's view of the running game.
#include "ui/character_creation_screen.h"

namespace app {

class GameCreationSeams final : public ui::CharacterCreationSeams {
 public:
  void setPlayerClassAndName(int32_t unitType, const char16_t* name) override;
  void giveStartingItems(int32_t unitType) override;
  void pumpSessionMessages() override;
  void saveCurrentGame() override;
};

GameCreationSeams& gameCreationSeams();

}  // namespace app

#pragma once
// What restoring the player's record asks of the heads-up display and the
// talents tab. The application installs the screens' answers; until then,
// and in tools and tests that install none, nothing is shown.
#include <cstdint>

namespace units {

class Unit;

class PlayerDataHud {
 public:
  virtual ~PlayerDataHud();
  // The run/walk button shows playerRun again.
  virtual void refreshRunWalkButton();
  // The mouse-button controls show the unit's attack skills, when they exist.
  virtual void showAttackSkills(Unit& unit, int32_t primary, int32_t secondary);
  // The talents tab learns whether the character is a warrior.
  virtual void noteWarriorClass(bool warrior);
};

PlayerDataHud& playerDataHud();
// Null restores the default.
void setPlayerDataHud(PlayerDataHud* hud);

}  // namespace units

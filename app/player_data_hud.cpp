#include "app/player_data_hud.h"

#include "ui/character_panel.h"
#include "ui/hud_screen.h"

namespace app {

namespace {

class GamePlayerDataHud final : public units::PlayerDataHud {
 public:
  void refreshRunWalkButton() override { ui::gHudScreen().updateRunWalkButton(); }
  // The display shows the local player's skills only.
  void showAttackSkills(units::Unit& unit, int32_t primary, int32_t secondary) override {
    if (ui::hudPlayerUnit() != &unit) return;
    ui::gHudScreen().setPrimaryAttackSlot(primary);
    ui::gHudScreen().setSecondaryAttackSlot(secondary);
  }
  // The talents view picks its tree from this flag when it opens; screens
  // built before the save was read would otherwise keep the old class.
  void noteWarriorClass(bool warrior) override {
    if (ui::CharacterPanel* talents = ui::characterPanel(ui::kTalentsScreen)) talents->warrior = warrior ? 1 : 0;
  }
};

}  // namespace

units::PlayerDataHud& gamePlayerDataHud() {
  static GamePlayerDataHud hud;
  return hud;
}

}  // namespace app

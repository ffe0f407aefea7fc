#include "app/player_data_hud.h"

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
};

}  // namespace

units::PlayerDataHud& gamePlayerDataHud() {
  static GamePlayerDataHud hud;
  return hud;
}

}  // namespace app

/*
 * Keeps one shared display pointer that is never null: a do-nothing object stands in until another
 * is set, so callers need no test.
 */
#include "units/player_data_hud.h"

namespace units {

PlayerDataHud::~PlayerDataHud() = default;
void PlayerDataHud::refreshRunWalkButton() {}
void PlayerDataHud::showAttackSkills(Unit&, int32_t, int32_t) {}
void PlayerDataHud::noteWarriorClass(bool) {}

namespace {
PlayerDataHud gNoHud;
PlayerDataHud* gHud = &gNoHud;
}  // namespace

PlayerDataHud& playerDataHud() { return *gHud; }
void setPlayerDataHud(PlayerDataHud* hud) { gHud = hud ? hud : &gNoHud; }

}  // namespace units

#pragma once
// The heads-up display's answers to restoring the player's record.
#include "units/player_data_hud.h"

namespace app {

units::PlayerDataHud& gamePlayerDataHud();

}  // namespace app

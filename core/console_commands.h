#pragma once
// The program's console command table, and the commands other parts run directly.
#include <cstdint>
#include <span>

#include "core/console.h"

namespace core {

std::span<const ConsoleCommand> programConsoleCommands();

// The commands "saveGame" and "loadGame" with a save name.
void saveGame(const char16_t* name);
void loadGame(const char16_t* name);

// Switches the lighting model when the renderer can run it: the key, the
// display settings and the rooms' lights; false when refused.
bool setLightingModel(int32_t model);

}  // namespace core

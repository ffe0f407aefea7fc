#pragma once
// The program's console command table: each subsystem registers the
// commands it owns at start; and the commands other parts run directly.
#include <cstdint>
#include <span>

#include "core/console.h"

namespace core {

// Every registered command, in the order registered.
std::span<const ConsoleCommand> programConsoleCommands();
// Adds the owner's commands to the table. The records are copied; their
// names must stay valid (string literals).
void registerConsoleCommands(std::span<const ConsoleCommand> commands);
// Empties the table (process end and tests).
void clearConsoleCommands();

// The commands "saveGame" and "loadGame" with a save name.
void saveGame(const char16_t* name);
void loadGame(const char16_t* name);

}  // namespace core

#pragma once
// The program's console command table: each subsystem registers the
// commands it owns at start, each at its fixed place, so the table reads in
// the same order whatever order the owners start in.
#include <cstdint>
#include <span>

#include "core/console.h"

namespace core {

inline constexpr uint32_t kConsoleCommandCount = 92;
// Commands registered without a place follow the placed ones.
inline constexpr uint32_t kUnplacedConsoleCommand = UINT32_MAX;

struct PlacedConsoleCommand {
  uint32_t place;
  ConsoleCommand command;
};

// Every registered command, by place, then unplaced ones as registered.
std::span<const ConsoleCommand> programConsoleCommands();
// Adds the owner's commands at their places. A place already taken keeps
// its command, so an owner starting again adds nothing twice. The records
// are copied; their names must stay valid (string literals).
void registerConsoleCommands(std::span<const PlacedConsoleCommand> commands);
// Adds commands without a place, after every placed one.
void registerConsoleCommands(std::span<const ConsoleCommand> commands);
// Empties the table (process end and tests).
void clearConsoleCommands();

}  // namespace core

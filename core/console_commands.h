#pragma once
// The program's console command table.
#include <span>

#include "core/console.h"

namespace core {

std::span<const ConsoleCommand> programConsoleCommands();

}  // namespace core

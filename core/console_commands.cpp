#include "core/console_commands.h"

namespace core {

// The commands land with their own change; until then every line of a
// script names a command that is not found.
std::span<const ConsoleCommand> programConsoleCommands() { return {}; }

}  // namespace core

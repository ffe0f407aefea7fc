// The program's own console commands reach the renderer and the world, which
// the fuzzing build leaves out; harnesses set a table of their own.
#include "core/console_commands.h"

namespace core {

std::span<const ConsoleCommand> programConsoleCommands() { return {}; }

}  // namespace core

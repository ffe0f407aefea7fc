#include "core/console_commands.h"

#include <string>
#include <vector>

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace core {

namespace {
std::vector<ConsoleCommand>& registered() {
  static std::vector<ConsoleCommand> table;
  return table;
}
}  // namespace

// The commands land with their owners' changes; until then every line of a
// script names a command that is not found.
std::span<const ConsoleCommand> programConsoleCommands() { return registered(); }

void registerConsoleCommands(std::span<const ConsoleCommand> commands) {
  registered().insert(registered().end(), commands.begin(), commands.end());
}

void clearConsoleCommands() { registered().clear(); }

// Save games land with the console commands; until then nothing is written.
void saveGame(const char16_t* name) { recordCall("saveGame " + platform::utf16ToUtf8(name ? name : u"")); }

void loadGame(const char16_t* name) { recordCall("loadGame " + platform::utf16ToUtf8(name ? name : u"")); }

}  // namespace core

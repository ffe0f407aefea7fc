/*
 * Keeps a ring buffer of commands stamped with the game time, one shared history reached through
 * gCommandHistory.
 */
#include "units/command_history.h"

#include "core/call_trace.h"
#include "units/unit_services.h"

namespace units {

CommandHistory& gCommandHistory() {
  static CommandHistory history;
  return history;
}

void recordCommand(uint32_t command) {
  const UnitServices& services = unitServices();
  if (services.gamePaused()) return;
  CommandHistory& history = gCommandHistory();
  const float now = services.gameTime();
  history.entries[history.next] = {command, now};
  history.lastTime = now;
  // After index 255 comes 0, so once 256 commands are stored each new one overwrites the oldest.
  history.next = (history.next + 1) % kCommandHistoryLength;
}

void clearCommandHistory() {
  core::recordCall("clearCommandHistory");  // a step of the game start's order
  gCommandHistory() = CommandHistory{};
}

}  // namespace units

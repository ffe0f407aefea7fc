#pragma once
// The player's recent movement commands with the game time of each; the
// merchants' restock timer reads the time of the last one.
#include <cstdint>

namespace units {

inline constexpr uint32_t kCommandHistoryLength = 256;

struct CommandEntry {
  uint32_t command = 0;
  float time = 0.0f;
};

struct CommandHistory {
  CommandEntry entries[kCommandHistoryLength];
  uint32_t next = 0;  // where the next command goes
  float lastTime = 0.0f;
};

CommandHistory& gCommandHistory();
// Stores the command at the game time and moves on, wrapping after the last
// entry; while the game is paused nothing is recorded.
void recordCommand(uint32_t command);
// Game start: every entry, the next index and the last time zeroed.
void clearCommandHistory();

}  // namespace units

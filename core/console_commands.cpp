/*
 * Keeps the registered commands in two vectors that must change together, places and commands,
 * sorted by place. Both register functions insert through one helper; unplaced commands carry the
 * highest place and so gather at the end. The list handed out is a view of the commands vector,
 * which a later insert or clear can invalidate.
 */
#include "core/console_commands.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {
struct Table {
  std::vector<uint32_t> places;
  std::vector<ConsoleCommand> commands;  // parallel to places, by place
};

// Built on first use, so it exists even for commands registered during static initialisation.
Table& registered() {
  static Table table;
  return table;
}

void insertAt(uint32_t place, const ConsoleCommand& command) {
  Table& t = registered();
  auto at = std::upper_bound(t.places.begin(), t.places.end(), place);
  // upper_bound lands just past an equal place, so a taken place is the entry before it. With
  // places 3, 5 and 9, a new 5 lands on 9, finds the old 5 before it and is dropped. Unplaced
  // commands share one place and skip the test.
  if (place != kUnplacedConsoleCommand && at != t.places.begin() && *(at - 1) == place) return;
  const auto index = at - t.places.begin();
  t.places.insert(at, place);
  t.commands.insert(t.commands.begin() + index, command);
}
}  // namespace

std::span<const ConsoleCommand> programConsoleCommands() { return registered().commands; }

void registerConsoleCommands(std::span<const PlacedConsoleCommand> commands) {
  for (const PlacedConsoleCommand& c : commands) insertAt(c.place, c.command);
}

void registerConsoleCommands(std::span<const ConsoleCommand> commands) {
  for (const ConsoleCommand& c : commands) insertAt(kUnplacedConsoleCommand, c);
}

void clearConsoleCommands() {
  registered().places.clear();
  registered().commands.clear();
}

}  // namespace core

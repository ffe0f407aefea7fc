#pragma once
// The console: the program's command language. A line names a command and
// gives its parameters in parentheses; lines come from the start-up script
// "game.con", the console screen and key bindings.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace core {

class ConsoleLineReader;

// Declared parameter codes of a command.
enum ConsoleParamCode : uint32_t {
  kConsoleNone = 0,  // first place only: the command takes no parameters
  kConsoleInteger = 1,
  kConsoleFloat = 2,
  kConsoleString = 3,
  kConsoleEnd = 4,  // end of the list
};
inline constexpr uint32_t kConsoleMaxParams = 16;

struct ConsoleParam {
  uint8_t type = kConsoleNone;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::u16string text;  // a string parameter's text; empty means none

  void clear() {
    type = kConsoleNone;
    intValue = 0;
    floatValue = 0.0f;
    text.clear();
    text.shrink_to_fit();
  }
};

// Called with the parsed parameters and their count; (nullptr, 0) for a
// command that takes none and was written without a list.
using ConsoleHandler = void (*)(ConsoleParam* params, uint32_t count);

struct ConsoleCommand {
  const char16_t* name;    // matched without regard to case
  ConsoleHandler handler;  // may be null: the command parses and does nothing
  uint32_t paramTypes[kConsoleMaxParams];
};

// The table lines are looked up in: the program's own until one is set.
std::span<const ConsoleCommand> consoleCommandTable();
// Returns the table it replaces; an empty span restores the program's.
std::span<const ConsoleCommand> setConsoleCommandTable(std::span<const ConsoleCommand> table);

// Runs (or in validate mode only parses) one line. Messages go to the error
// buffer when one is given (emptied first), else to the error box. In
// validate mode the count goes to outCount and the parsed parameters stay in
// outParams (16 slots) for the caller. True when the line named a command
// whose parameters matched; outCommand is set only then.
bool executeConsoleLine(const char16_t* line, char16_t* errorBuffer, size_t errorSize,
                        const ConsoleCommand** outCommand, bool validate, uint32_t* outCount,
                        ConsoleParam* outParams = nullptr);
inline bool executeConsoleLine(const char16_t* line, char16_t* answer, size_t capacity) {
  return executeConsoleLine(line, answer, capacity, nullptr, false, nullptr);
}

// The index of the first end code; 0 for a command without parameters; 16
// when no end code is present. A 0 after the first place is reported and
// counts as 0.
uint32_t countDeclaredParams(const uint32_t* types);

// Parses "(...)" at `text` against the command's types into params. Its
// messages always go to the error box.
bool parseConsoleParams(const char16_t* text, const char16_t* line, ConsoleParam* params, uint32_t* outCount,
                        const ConsoleCommand& command, uint32_t maxParams);

// Runs every line of a console file; comments and empty lines are skipped.
bool readConsoleFile(ConsoleLineReader& reader);

// The game folder's config copy (required), then the user folder's copy.
bool runConsoleFile(const char16_t* fileName);

}  // namespace core

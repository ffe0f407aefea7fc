#pragma once
// Console files as a sequence of lines, read from the file system's streams.
#include <cstddef>
#include <memory>
#include <string_view>

namespace core {

class ConsoleLineReader {
 public:
  virtual ~ConsoleLineReader() = default;
  // Reads the next line into buffer (at most size - 1 units, terminated): a
  // longer line continues as the next one; the line feed stays at the end.
  // False at the end of the file.
  virtual bool readLine(char16_t* buffer, size_t size) = 0;
};

// The game folder's config/<name> (the file system's console opener); a
// missing file is reported and gives null. The reader closes its stream.
std::unique_ptr<ConsoleLineReader> openGameConsoleFile(const char16_t* name);
// The user folder's <name>; null without a message when missing.
std::unique_ptr<ConsoleLineReader> openUserConsoleFile(const char16_t* name);

// A reader over text already in memory, read as a loose text file reads:
// each byte one unit, a carriage return before a line feed dropped.
std::unique_ptr<ConsoleLineReader> makeConsoleTextReader(std::string_view bytes);

}  // namespace core

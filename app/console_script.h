#pragma once
// The console script of VELMORROW_CONSOLE: lines "<frame> <console line>"
// ('#' starts a comment), each run in its client frame, so a headless run
// can drive the console like a player at the keyboard.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct ConsoleScriptLine {
  uint32_t frame = 0;
  std::u16string line;
};

// The file's lines in file order; malformed lines are skipped. Empty when
// the file cannot be read.
std::vector<ConsoleScriptLine> readConsoleScript(const std::string& path);

class ConsoleScript {
 public:
  // Reads the hook's file the first time; runs every line of that frame
  // through the console without an error buffer.
  void runFrame(uint32_t frame);
  // Forgets the file (tests set another).
  void reset();

 private:
  bool loaded_ = false;
  std::vector<ConsoleScriptLine> lines_;
};

ConsoleScript& gConsoleScript();

}  // namespace app

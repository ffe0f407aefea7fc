/*
 * Feeds the console from a text file by frame number. The first runFrame call asks the environment
 * hook for a path and parses the file once; every call then scans the parsed lines for its frame,
 * until reset makes the next call read again.
 */
#include "app/console_script.h"

#include <cctype>
#include <fstream>

#include "core/console.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/utf8.h"

namespace app {

std::vector<ConsoleScriptLine> readConsoleScript(const std::string& path) {
  std::vector<ConsoleScriptLine> lines;
  std::ifstream in(path);
  std::string text;
  while (std::getline(in, text)) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] == '#') continue;
    uint64_t frame = 0;
    const size_t digits = i;
    // The bound on frame ends the loop before 64 bits can overflow: 4294967296 stops here, and the
    // check below drops the line.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && frame <= UINT32_MAX) {
      frame = frame * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    if (i == digits || frame > UINT32_MAX || i == text.size() || (text[i] != ' ' && text[i] != '\t')) continue;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // For "30  " the trim leaves a size of 2 with i at 2: a frame without a command.
    if (i >= text.size()) continue;
    lines.push_back({static_cast<uint32_t>(frame), platform::utf8ToUtf16(std::string_view(text).substr(i))});
  }
  return lines;
}

void ConsoleScript::runFrame(uint32_t frame) {
  if (!loaded_) {
    // Set before the read, so a missing path or file is not tried again every frame.
    loaded_ = true;
    const std::string path = platform::environmentHook(platform::EnvironmentHook::Console);
    if (!path.empty()) lines_ = readConsoleScript(path);
  }
  for (const ConsoleScriptLine& l : lines_) {
    if (l.frame == frame) core::executeConsoleLine(l.line.c_str(), nullptr, 0, nullptr, false, nullptr);
  }
}

void ConsoleScript::reset() {
  loaded_ = false;
  lines_.clear();
}

ConsoleScript& gConsoleScript() {
  static ConsoleScript script;
  return script;
}

}  // namespace app

#pragma once
// The lines the database writes while no log file is open: they reach the
// debugger output of the recording system layer.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace database_testing {

class LogCapture {
 public:
  LogCapture() { system_.install(); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::string text = platform::utf16ToUtf8(system_.debugOutput);
    std::erase(text, '\r');
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }
  void clear() { system_.debugOutput.clear(); }

 private:
  platform::HeadlessSystem system_;
};

// The database error line: the database's source name, a position, and no
// further text.
inline bool isDatabaseErrorLine(const std::string& line) {
  const std::string head = "Dbase(", tail = "): error - ";
  if (line.size() <= head.size() + tail.size()) return false;
  if (line.compare(0, head.size(), head) != 0) return false;
  if (line.compare(line.size() - tail.size(), tail.size(), tail) != 0) return false;
  const size_t digits = line.size() - head.size() - tail.size();
  return std::all_of(line.begin() + head.size(), line.begin() + head.size() + digits,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace database_testing

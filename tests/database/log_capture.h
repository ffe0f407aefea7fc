#pragma once
// The lines the database writes while no log file is open: they reach the
// debugger output of the recording system layer.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace database_testing {

struct LogCapture : testing_support::HeadlessWorld {
  std::vector<std::string> lines() const { return testing_support::debugLines(system); }
  void clear() { system.debugOutput.clear(); }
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

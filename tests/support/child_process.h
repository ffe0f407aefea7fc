#pragma once
// Runs a piece of the program in a child process, so that process-wide state
// (the entry function's globals) starts fresh for every case.
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
  int exitCode = -1000;     // the child's exit status, 0..255; -1000 when it died of a signal
  int signal = 0;           // the signal that ended it, if one did
  std::string errorOutput;  // what it wrote to standard error
};

ChildResult runInChild(const std::function<int()>& body);

// Starts a program with arguments and extra environment ("NAME=value"),
// waiting at most timeoutSeconds (a loaded machine draws the smoke runs
// several times slower than an idle one).
ChildResult runProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, int timeoutSeconds = 300);

// A fresh folder under the system's temporary folder, removed by the caller.
std::string makeTempFolder(const std::string& tag);
void removeFolder(const std::string& path);
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);

// The build's game folder: VELMORROW_GAME_DIR, which the test main sets to the
// build's unless the caller set it.
std::string builtGameFolder();

}  // namespace testing_support

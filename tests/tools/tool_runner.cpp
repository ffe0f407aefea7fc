/*
 * Builds a shell command for a tool, runs it and returns its exit code, output lines and error
 * text.
 */
#include "tests/tools/tool_runner.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/child_process.h"

namespace tools_test {

ToolRun runTool(const std::string& program, const std::string& arguments, const std::string& folder) {
  // With exec the tool replaces the shell, so the exit code is its own. Standard output goes to
  // out.txt, which is read back below.
  const std::string command = "exec '" + program + "' --game '" + std::getenv("VELMORROW_GAME_DIR") + "' " + arguments +
                              " > '" + folder + "/out.txt'";
  const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder});
  std::vector<std::string> lines;
  std::istringstream in(testing_support::readWholeFile(folder + "/out.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return {result.exitCode, lines, result.errorOutput};
}

}  // namespace tools_test

// Runs one of the built tools over the build's game folder and keeps its
// standard output as lines; shared by the tools' tests.
#pragma once

#include <string>
#include <vector>

namespace tools_test {

struct ToolRun {
  int exitCode;
  std::vector<std::string> lines;
  std::string errorOutput;
};

// `program --game <game folder> <arguments>`, its output kept in `folder`.
// The arguments go through the shell, so a test may quote them.
ToolRun runTool(const std::string& program, const std::string& arguments, const std::string& folder);

}  // namespace tools_test

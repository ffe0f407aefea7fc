#pragma once
// The error reports of world code, line by line as the user would see them.
// Before the interface exists every report is a message box of the system
// layer, so the sink is the recording system layer's list of boxes.
#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace world_testing {

class ErrorSink {
 public:
  ErrorSink() { system_.install(); }

  // Every line reported since the sink was made (or cleared), verbatim.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& box : system_.boxes) out.push_back(platform::utf16ToUtf8(box.text));
    return out;
  }
  void clear() { system_.boxes.clear(); }

  // What went to the log, for the converters' database lines.
  std::string logText() const { return platform::utf16ToUtf8(system_.debugOutput); }

 private:
  platform::HeadlessSystem system_;
};

}  // namespace world_testing

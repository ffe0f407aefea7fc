#pragma once
// A record of calls into subsystems that are not built yet. Their stand-ins
// name each call here; nothing is kept unless a test installed a trace, so
// the order of a frame's steps can be checked across subsystems.
#include <string>
#include <string_view>
#include <vector>

namespace core {

extern std::vector<std::string>* gCallTrace;

inline void recordCall(std::string_view name) {
  if (gCallTrace) gCallTrace->emplace_back(name);
}
void recordCallf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace core

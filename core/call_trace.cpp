/*
 * Formats a call into a 256-byte stack buffer, cutting longer text, and appends it while a trace
 * is installed.
 */
#include "core/call_trace.h"

#include <cstdarg>
#include <cstdio>

namespace core {

std::vector<std::string>* gCallTrace = nullptr;

void recordCallf(const char* format, ...) {
  if (!gCallTrace) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gCallTrace->emplace_back(text);
}

}  // namespace core

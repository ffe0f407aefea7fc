#include "core/debug_stats.h"

#include "core/call_trace.h"

namespace core {

DebugStats& gDebugStats() {
  static DebugStats stats;
  return stats;
}

// The overlay's pages land with their own issue; nothing is drawn yet.
bool drawDebugScreen() {
  recordCall("drawDebugScreen");
  return true;
}

}  // namespace core

#include "core/debug_stats.h"

namespace core {

DebugStats& gDebugStats() {
  static DebugStats stats;
  return stats;
}

}  // namespace core

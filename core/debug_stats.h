#pragma once
// State of the debug statistics overlay.
#include <cstdint>

namespace core {

struct DebugStats {
  uint64_t cpuTicksPerSecond = 0;  // from the processor's clock rate
  int32_t page = 0;                // the overlay page shown, 0 to 11
};

DebugStats& gDebugStats();

// The overlay's per-frame step, after the interface and the cursor are drawn.
bool drawDebugScreen();

}  // namespace core

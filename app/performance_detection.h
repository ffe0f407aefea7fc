#pragma once

namespace app {

// Detects the performance settings unless PerfInitialized holds 2.
void detectPerformanceSettings();

}  // namespace app

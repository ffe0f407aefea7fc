#include "app/performance_detection.h"

namespace app {

// Detection lands with its own issue; the configured settings stand.
void detectPerformanceSettings() {}

}  // namespace app

#include "app/frame_clock.h"

#include "platform/system/system_layer.h"

namespace app {

FrameClock& gGameClock() {
  static FrameClock clock;
  return clock;
}

FrameClock& gRealTimeClock() {
  static FrameClock clock;
  return clock;
}

void queryTimerFrequency(FrameClock& clock) {
  int64_t frequency = 0;
  if (platform::sys().queryPerformanceFrequency(&frequency)) clock.frequency = frequency;
}

}  // namespace app

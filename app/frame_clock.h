#pragma once
// A performance-counter clock of the frame driver.
#include <cstdint>

namespace app {

struct FrameClock {
  int64_t frequency = 0;
};

FrameClock& gGameClock();
FrameClock& gRealTimeClock();

// Stores the performance-counter frequency; a failing query leaves it unchanged.
void queryTimerFrequency(FrameClock& clock);

}  // namespace app

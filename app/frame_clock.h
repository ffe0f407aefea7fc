#pragma once
// The performance-counter clocks of the frame driver: the game clock, stopped
// while the game is paused, and the real-time clock, never stopped.
#include <cstdint>

namespace app {

struct FrameClock {
  uint8_t stopped = 0;
  int64_t frequency = 0;   // counts per second
  int64_t stopCount = 0;   // counter value at which the clock stopped; 0 while it runs
  int64_t lastCount = 0;   // counter value of the previous delta reading
  int64_t startCount = 0;  // counter value of time 0, moved on by every stopped span
  int64_t nowCount = 0;    // the latest counter value read
};

FrameClock& gGameClock();
FrameClock& gRealTimeClock();

// Stores the performance-counter frequency; a failing query leaves it unchanged.
void queryTimerFrequency(FrameClock& clock);

// Each reads "now" as the stop count while the clock is stopped, otherwise
// the performance counter, and keeps it in nowCount.
float readClockTime(FrameClock& clock);   // seconds since the start
float readClockDelta(FrameClock& clock);  // seconds since the previous delta reading
void stopClock(FrameClock& clock);
void resumeClock(FrameClock& clock);
void restartClock(FrameClock& clock);

}  // namespace app

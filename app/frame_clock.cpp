/*
 * Turns performance-counter readings into seconds for two shared clocks. Both readers take the
 * current count through readNow, which holds at the stop count while a clock is stopped, and
 * measure it from the start or from the previous delta reading. Until queryTimerFrequency has
 * succeeded, readings are 0.
 */
#include "app/frame_clock.h"

#include "platform/system/system_layer.h"

namespace app {

namespace {

int64_t counterNow(FrameClock& clock) {
  // Starting from the last count means a query that writes nothing repeats the old time instead of
  // returning garbage.
  int64_t counter = clock.nowCount;
  platform::sys().queryPerformanceCounter(&counter);
  return counter;
}

int64_t readNow(FrameClock& clock) {
  clock.nowCount = clock.stopCount != 0 ? clock.stopCount : counterNow(clock);
  return clock.nowCount;
}

// Counts to seconds; a clock whose frequency was never read stands still.
float seconds(int64_t counts, int64_t frequency) {
  if (frequency <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(counts) / static_cast<double>(frequency));
}

}  // namespace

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

float readClockTime(FrameClock& clock) {
  const int64_t now = readNow(clock);
  return seconds(now - clock.startCount, clock.frequency);
}

float readClockDelta(FrameClock& clock) {
  const int64_t now = readNow(clock);
  const float delta = seconds(now - clock.lastCount, clock.frequency);
  clock.lastCount = now;
  return delta;
}

void stopClock(FrameClock& clock) {
  const int64_t now = readNow(clock);
  if (clock.stopped) return;
  clock.stopCount = now;
  clock.stopped = 1;
  clock.lastCount = now;
}

void resumeClock(FrameClock& clock) {
  const int64_t now = counterNow(clock);
  clock.nowCount = now;
  // Moving the start over the stopped span hides it: start 100, stop 400, resume at 1000 gives
  // start 700, so 300 counts have still elapsed.
  if (clock.stopped) clock.startCount += now - clock.stopCount;
  clock.stopCount = 0;
  clock.stopped = 0;
  clock.lastCount = now;
}

void restartClock(FrameClock& clock) {
  const int64_t now = readNow(clock);
  clock.startCount = now;
  clock.lastCount = now;
  clock.stopCount = 0;
  clock.stopped = 0;
}

}  // namespace app

/*
 * Fades work by polling: start records two levels and an end time, and value works out the level
 * from the clock on each call.
 */
#include "audio/sound_ramp.h"

#include <algorithm>

#include "audio/sound_manager.h"

namespace audio {

namespace {
float nowSeconds() { return static_cast<float>(soundClockMs()) / 1000.0f; }
}  // namespace

void SoundRamp::start(float from, float to, float seconds) {
  startTime = nowSeconds();
  endTime = startTime + seconds;
  startValue = from;
  endValue = to;
  active = 1;
}

float SoundRamp::value() const {
  const float span = endTime - startTime;
  const float fraction = span > 0.0f ? std::clamp((nowSeconds() - startTime) / span, 0.0f, 1.0f) : 1.0f;
  return startValue + (endValue - startValue) * fraction;
}

bool SoundRamp::finished() {
  // The first call after start uses up the flag, so even a fade of zero length gets one pass
  // before it reports its end.
  if (active) {
    active = 0;
    return false;
  }
  return nowSeconds() >= endTime;
}

}  // namespace audio

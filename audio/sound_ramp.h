#pragma once
// A value that moves from one level to another over a span of the
// millisecond clock (fades of volumes).
#include <cstdint>

namespace audio {

struct SoundRamp {
  float startTime = 0.0f;  // seconds of the millisecond clock
  float endTime = 0.0f;
  float startValue = 0.0f;
  float endValue = 0.0f;
  uint8_t active = 0;

  void start(float from, float to, float seconds);
  // start + (end - start) x the elapsed fraction, clamped to 0..1.
  float value() const;
  // False once right after a start, then whether the end time is reached.
  bool finished();
};

}  // namespace audio

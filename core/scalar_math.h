#pragma once
// Scalar tests, per-level values and shaping curves.
#include <cmath>
#include <cstdint>

#include "core/math_types.h"

namespace core {

inline bool floatsNearlyEqual(float a, float b) { return std::fabs(a - b) < kFloatTolerance; }

// A value that grows with level: {value at level 1, increase per level}.
struct LevelPair {
  float base;
  float rate;
};

// base + (level - 1) * rate with the level unsigned: level 0 wraps to
// 4294967295 steps.
inline float valueAtLevel(const LevelPair& pair, uint32_t level) {
  return pair.base + static_cast<float>(level - 1u) * pair.rate;
}

// Shaping curves over t in 0 to 1 with a control value a in 0 to 1 (0.5 is
// the identity); float and double forms.
inline float biasCurve(float t, float a) { return t / ((1.0f / a - 2.0f) * (1.0f - t) + 1.0f); }
inline double biasCurve(double t, double a) { return t / ((1.0 / a - 2.0) * (1.0 - t) + 1.0); }

inline float gainCurve(float t, float a) {
  const float k = (1.0f - 2.0f * t) * (1.0f / a - 2.0f);
  return t < 0.5f ? t / (k + 1.0f) : (k - t) / (k - 1.0f);
}
inline double gainCurve(double t, double a) {
  const double k = (1.0 - 2.0 * t) * (1.0 / a - 2.0);
  return t < 0.5 ? t / (k + 1.0) : (k - t) / (k - 1.0);
}

inline float rationalCurve(float t, float a) { return t / (a - t * a + t); }

}  // namespace core

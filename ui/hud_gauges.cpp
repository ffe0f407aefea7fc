#include "ui/hud_gauges.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr float kAlmostFull = 0.9999999f;
}

float orbDisplayValue(float current, float maximum) {
  float f = current / maximum;
  if (f >= 1.0f) {
    f = 1.0f;
  } else if (!(f > 0.0f)) {
    f = 0.0f;  // also not a number (an empty pool)
  }
  return f + (0.5f - f) * 0.12f;
}

int32_t orbCoverHeight(float displayValue, int32_t orbHeight) {
  if (displayValue > kAlmostFull) return 0;
  return static_cast<int32_t>(std::floor(static_cast<float>(orbHeight) * (1.0f - displayValue) + 0.5f));
}

float experienceDisplayValue(uint32_t total, uint32_t levelBase, uint32_t nextLevel) {
  // Taken as unsigned differences a total below the base would wrap to a
  // full bar, and a zero span would divide by zero.
  float p = 1.0f;
  if (nextLevel > levelBase) {
    p = total <= levelBase ? 0.0f : static_cast<float>(total - levelBase) / static_cast<float>(nextLevel - levelBase);
  }
  p = std::clamp(p, 0.0f, 1.0f);
  return p - p * 0.32f;
}

int32_t experienceFillWidth(float displayValue, int32_t barWidth) {
  return static_cast<int32_t>(static_cast<float>(barWidth) * displayValue);
}

int32_t knockoutCoverHeight(float behaviorTimer, int32_t iconHeight) {
  const float k = std::min(1.0f, 0.1f * std::max(0.0f, behaviorTimer));
  return static_cast<int32_t>(static_cast<float>(iconHeight) * (1.0f - k));
}

HoverBarSpan hoverBarSpan(int32_t measuredNameWidth, int32_t screenWidth, float fraction) {
  const int32_t half = measuredNameWidth / 2;
  HoverBarSpan span;
  span.left = screenWidth / 2 - half - 2;
  span.right = span.left + static_cast<int32_t>(static_cast<float>(2 * half + 4) * fraction);
  return span;
}

}  // namespace ui

#pragma once
// The heads-up display's gauges as numbers: how much of an orb, the
// experience bar, the knock-out icon and the hover bar is shown.
#include <cstdint>

namespace ui {

// The fill shown for current / maximum: kept within 0..1 (not a number is
// empty), then pulled towards the middle so it never reaches the rim.
float orbDisplayValue(float current, float maximum);
// Pixels of the orb hidden from its top; 0 hides the cover.
int32_t orbCoverHeight(float displayValue, int32_t orbHeight);

// The experience bar's fill for a total between the base of the unit's level
// and the next level's. A total below the base is empty; a zero span is full.
float experienceDisplayValue(uint32_t total, uint32_t levelBase, uint32_t nextLevel);
int32_t experienceFillWidth(float displayValue, int32_t barWidth);

// Pixels of the knock-out icon covered from its top while the behaviour
// timer (10 s at the knock-out) runs down.
int32_t knockoutCoverHeight(float behaviorTimer, int32_t iconHeight);

// The hover bar's x span around the centred name of the unit under the cursor.
struct HoverBarSpan {
  int32_t left = 0, right = 0;
};
HoverBarSpan hoverBarSpan(int32_t measuredNameWidth, int32_t screenWidth, float fraction);
// Below this the hover bar is hidden.
constexpr float kHoverBarMinimum = 1.1920929e-7f;

}  // namespace ui

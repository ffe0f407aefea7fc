/*
 * Holds one frame's movement flags and mouse input, moves the flags to previousFlags at the
 * frame's end, and blends the last two mouse moves when smoothing is on.
 */
#include "core/config_ids.h"
#include "core/config_table.h"
#include "units/unit_fields.h"

namespace units {

namespace {

float smoothed(int32_t latest, int32_t previous) {
  if (core::gConfig().getConfigInt(cfg::kMouseSmoothing) == 0) return static_cast<float>(latest);
  // The weights add up to 1, so steady motion keeps its size: latest 16 and previous 8 give 10 + 3
  // = 13.
  return 0.625f * static_cast<float>(latest) + 0.375f * static_cast<float>(previous);
}

}  // namespace

void MoveIntent::recordMouseMove(int32_t x, int32_t y) {
  previousMouseX = mouseX;
  previousMouseY = mouseY;
  mouseX = x;
  mouseY = y;
}

void MoveIntent::endIntentFrame() {
  previousFlags = flags;
  flags = 0;
  mouseX = mouseY = wheel = 0;
}

void MoveIntent::resetMoveIntent() {
  endIntentFrame();
  // Must follow endIntentFrame, which has just copied the old flags into previousFlags.
  previousFlags = 0;
  previousMouseX = previousMouseY = 0;
}

float MoveIntent::smoothedMouseX() const { return smoothed(mouseX, previousMouseX); }
float MoveIntent::smoothedMouseY() const { return smoothed(mouseY, previousMouseY); }

}  // namespace units

/*
 * Answers without reading the room or the point; outNormal may be null.
 */
#include "world/floor_height.h"

namespace world {

float floorHeightAt(const Room&, float, float, float, core::Vector3* outNormal, bool) {
  if (outNormal) *outNormal = {0.0f, 1.0f, 0.0f};
  return 0.0f;
}

}  // namespace world

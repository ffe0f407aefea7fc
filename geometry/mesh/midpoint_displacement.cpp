/*
 * Fills an array between two ends the caller has already set, by repeatedly halving the interval
 * and displacing its middle. Entries 0 and n are read but not changed, and each middle is written
 * before the halves that use it as an end. Values and points follow the same order.
 */
#include "geometry/mesh/midpoint_displacement.h"

#include "core/vector_math.h"

namespace geometry {

void midpointDisplaceValues(core::RandomChannels& random, uint32_t channel, float* values, uint32_t n,
                            float roughness) {
  midpointDisplaceRange(random, channel, values, 0, n, roughness);
}

void midpointDisplaceRange(core::RandomChannels& random, uint32_t channel, float* values, uint32_t lo, uint32_t hi,
                           float roughness) {
  // The loop takes the right half in place of a second recursive call, which keeps the draw order
  // and limits recursion to left halves.
  while (hi > lo && hi - lo > 1) {
    const uint32_t span = hi - lo;
    const uint32_t mid = lo + span / 2;
    const float r = random.randomFloat(channel, -1.0f, 1.0f);
    // With n = 4, entry 2 moves by up to 4 times the roughness, then entries 1 and 3 by up to 2
    // times.
    values[mid] = (values[lo] + values[hi]) * 0.5f + r * static_cast<float>(span) * roughness;
    midpointDisplaceRange(random, channel, values, lo, mid, roughness);
    lo = mid;
  }
}

void midpointDisplacePoints(core::RandomChannels& random, uint32_t channel, core::Vector3* points, uint32_t n,
                            core::Vector3 scale) {
  midpointDisplacePointRange(random, channel, points, 0, n, scale);
}

void midpointDisplacePointRange(core::RandomChannels& random, uint32_t channel, core::Vector3* points, uint32_t lo,
                                uint32_t hi, core::Vector3 scale) {
  // The order of the tests matters: hi - lo is unsigned and would wrap if hi were below lo.
  if (hi <= lo || hi - lo <= 1) return;
  const uint32_t span = hi - lo;
  const uint32_t mid = lo + span / 2;
  // Separate statements fix the order of the draws; swapping them would change the resulting
  // shape.
  const float r1 = random.randomFloat(channel, -1.0f, 1.0f);
  const float r2 = random.randomFloat(channel, -1.0f, 1.0f);
  const float r3 = random.randomFloat(channel, -1.0f, 1.0f);
  const float length = static_cast<float>(span);
  core::Vector3 offset;
  core::multiplyVectors(offset, core::Vector3{r1 * length, r2 * length, r3 * length}, scale);
  const core::Vector3& a = points[lo];
  const core::Vector3& b = points[hi];
  points[mid] =
      core::Vector3{(a.x + b.x) * 0.5f + offset.x, (a.y + b.y) * 0.5f + offset.y, (a.z + b.z) * 0.5f + offset.z};
  midpointDisplacePointRange(random, channel, points, lo, mid, scale);
  midpointDisplacePointRange(random, channel, points, mid, hi, scale);
}

}  // namespace geometry

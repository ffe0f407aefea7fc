#pragma once
// Midpoint displacement between the two ends of an array: each middle entry
// becomes the mean of its interval's ends plus a random amount in
// proportion to the interval's length in entries. The draws come in
// pre-order (an interval's middle, then its whole left half, then its right
// half) and are part of the result.
#include <cstdint>

#include "core/math_types.h"
#include "core/random_channels.h"

namespace geometry {

// Fills the values strictly between 0 and n from values 0 and n; roughness
// is the amplitude per entry.
void midpointDisplaceValues(core::RandomChannels& random, uint32_t channel, float* values, uint32_t n, float roughness);
void midpointDisplaceRange(core::RandomChannels& random, uint32_t channel, float* values, uint32_t lo, uint32_t hi,
                           float roughness);
// The same for points, three draws (x, y, z) a middle, scaled per axis.
void midpointDisplacePoints(core::RandomChannels& random, uint32_t channel, core::Vector3* points, uint32_t n,
                            core::Vector3 scale);
void midpointDisplacePointRange(core::RandomChannels& random, uint32_t channel, core::Vector3* points, uint32_t lo,
                                uint32_t hi, core::Vector3 scale);

}  // namespace geometry

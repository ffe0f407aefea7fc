#pragma once
// Box tests on the floor plane only (x and z), every comparison strict.
#include "core/math_types.h"

namespace world {

// min + inset < p < max - inset on x and z; a negative inset widens the box.
inline bool boxContainsPointXZ(const core::BoundingBox& box, float x, float z, float inset) {
  return box.min.x + inset < x && x < box.max.x - inset && box.min.z + inset < z && z < box.max.z - inset;
}

// The inner box lies strictly within the outer one on x and z.
inline bool boxInsideBoxXZ(const core::BoundingBox& outer, const core::BoundingBox& inner) {
  return outer.min.x < inner.min.x && inner.max.x < outer.max.x && outer.min.z < inner.min.z &&
         inner.max.z < outer.max.z;
}

}  // namespace world

#pragma once
// How much of the view from a point a polygon covers.
#include <cstdint>

#include "core/math_types.h"

namespace geometry {

inline constexpr int32_t kSolidAngleMaxVertices = 16;

// The solid angle the polygon (its first 16 vertices at most) subtends at a
// point 0.01 below the given one, in units of pi steradians: about 2 for a
// polygon filling the upper half space. A count of 0 or less gives
// 2 - count. Vertices that show no direction of their own from the point
// (one on the point, or one in line with the vertex before it) add nothing
// and are left out; fewer than three left cover nothing and give 0.
float polygonSolidAngle(const core::Vector3& point, int32_t count, const core::Vector3* polygon);

}  // namespace geometry

#pragma once
// Small collision tests against a vertical cylinder and a sphere.
#include "core/math_types.h"

namespace core {

// When the point lies within `radius` of the centre's vertical axis (measured
// in x and z, and not practically on the axis), it moves out onto the circle
// along the horizontal normal; true then. Otherwise nothing changes.
bool pushOutOfVerticalCylinder(const Vector3& centre, Vector3& point, float radius, Vector3& normal);

// Segment start + t * direction for t in -0.5 to 1 against a sphere: the
// nearer crossing of the sphere's surface, with the outward normal there. A
// grazing touch is no hit. Misses leave hit (0, 0, 0) and normal (0, 1, 0).
bool intersectSegmentSphere(const Vector3& start, const Vector3& direction, const Vector3& centre, float radius,
                            Vector3& hit, Vector3& normal);

}  // namespace core

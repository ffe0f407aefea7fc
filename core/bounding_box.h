#pragma once
// Axis-aligned box helpers.
#include "core/math_types.h"

namespace core {

Vector3& boxCenter(const BoundingBox& box, Vector3& out);

// Strictly inside on every axis after moving each face inward by `margin`.
bool boxContainsPointInset(const BoundingBox& box, const Vector3& point, float margin);

// The tight box around the box [min, max] carried through the matrix.
void transformBoxExtents(const Vector3& min, const Vector3& max, const Matrix& matrix, Vector3& outMin,
                         Vector3& outMax);

// The axis-aligned box around the box's eight corners carried through the
// matrix, each with the divide by w.
void transformBox(BoundingBox& box, const Matrix& matrix);

// Eight corner points followed by a centre point (the per-bone boxes of units).
struct CornerBox {
  Vector3 corners[8];
  Vector3 centre;
};

// The centre becomes the middle of the corners' extent on each axis.
void computeCornerCentre(CornerBox& box);

}  // namespace core

/*
 * Works out centres, containment and transformed extents for boxes given by two corners, and the
 * centre of a box given by its list of corners. The two transforms take different routes: one sums
 * matrix terms for each axis, the other transforms all eight corners and encloses them again.
 */
#include "core/bounding_box.h"

#include "platform/d3dx/d3dx_math.h"

namespace core {

namespace {
float& axis(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
}  // namespace

Vector3& boxCenter(const BoundingBox& box, Vector3& out) {
  return out = Vector3{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

// The comparisons are strict, so a point on the shrunken face is outside: for 0 to 4 with margin
// 0.5, 0.5 fails and 0.6 passes. Written as a negation, the test also rejects NaN.
bool boxContainsPointInset(const BoundingBox& box, const Vector3& p, float margin) {
  for (int i = 0; i < 3; ++i) {
    const float v = axis(p, i);
    if (!(axis(box.min, i) + margin < v && v < axis(box.max, i) - margin)) return false;
  }
  return true;
}

void transformBoxExtents(const Vector3& min, const Vector3& max, const Matrix& matrix, Vector3& outMin,
                         Vector3& outMax) {
  // Starts from the translation row; the fourth column is never read, so the matrix must be
  // affine.
  Vector3 lo{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
  Vector3 hi = lo;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const float e = matrix.m[i][j];
      const float a = e * axis(min, i);
      const float b = e * axis(max, i);
      // A negative element swaps the ends: with e = -1 and a span of 1 to 3, lo gains -3 and hi
      // gains -1.
      axis(lo, j) += a < b ? a : b;
      axis(hi, j) += a < b ? b : a;
    }
  }
  outMin = lo;  // the outputs may be the inputs
  outMax = hi;
}

void transformBox(BoundingBox& box, const Matrix& matrix) {
  platform::d3dx::Matrix m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.m[r][c] = matrix.m[r][c];
  }
  // The first corner overwrites box, while the other seven still need the original extents.
  const BoundingBox in = box;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the ends: 5 takes max x, min y and max z.
    const platform::d3dx::Vector3 corner{(i & 1) ? in.max.x : in.min.x, (i & 2) ? in.max.y : in.min.y,
                                         (i & 4) ? in.max.z : in.min.z};
    platform::d3dx::Vector3 t;
    // Divides by the resulting w, so this route also suits projective matrices.
    platform::d3dx::vec3TransformCoord(&t, &corner, &m);
    const Vector3 p{t.x, t.y, t.z};
    if (i == 0) {
      box.min = p;
      box.max = p;
      continue;
    }
    for (int a = 0; a < 3; ++a) {
      if (axis(p, a) < axis(box.min, a)) axis(box.min, a) = axis(p, a);
      if (axis(p, a) > axis(box.max, a)) axis(box.max, a) = axis(p, a);
    }
  }
}

void computeCornerCentre(CornerBox& box) {
  Vector3 lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  Vector3 hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  for (const Vector3& c : box.corners) {
    for (int i = 0; i < 3; ++i) {
      if (axis(c, i) < axis(lo, i)) axis(lo, i) = axis(c, i);
      if (axis(c, i) > axis(hi, i)) axis(hi, i) = axis(c, i);
    }
  }
  // The middle of the extents, not the mean of the corners.
  box.centre = Vector3{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
}

}  // namespace core

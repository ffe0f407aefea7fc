#include "core/bounding_box.h"

namespace core {

namespace {
float& axis(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
}  // namespace

Vector3& boxCenter(const BoundingBox& box, Vector3& out) {
  return out = Vector3{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

bool boxContainsPointInset(const BoundingBox& box, const Vector3& p, float margin) {
  for (int i = 0; i < 3; ++i) {
    const float v = axis(p, i);
    if (!(axis(box.min, i) + margin < v && v < axis(box.max, i) - margin)) return false;
  }
  return true;
}

void transformBoxExtents(const Vector3& min, const Vector3& max, const Matrix& matrix, Vector3& outMin,
                         Vector3& outMax) {
  Vector3 lo{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
  Vector3 hi = lo;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const float e = matrix.m[i][j];
      const float a = e * axis(min, i);
      const float b = e * axis(max, i);
      axis(lo, j) += a < b ? a : b;
      axis(hi, j) += a < b ? b : a;
    }
  }
  outMin = lo;  // the outputs may be the inputs
  outMax = hi;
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
  box.centre = Vector3{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
}

}  // namespace core

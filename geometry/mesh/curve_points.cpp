/*
 * Samples arcs, straight segments and a cubic curve into arrays the caller has sized, and rates
 * the points of a polyline by distance travelled. Arc and segment points are computed from their
 * index, not by adding a step to the previous point, so rounding errors do not pile up along the
 * run.
 */
#include "geometry/mesh/curve_points.h"

#include <cmath>

namespace geometry {

namespace {

// An arc of n = 0 would divide by zero and put its one point at NaN.
float arcStep(float a0, float a1, uint32_t n) { return n == 0 ? 0.0f : (a1 - a0) / static_cast<float>(n); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Angle 0 lies on the +z side of the centre and a quarter turn on the +y side. From 0 to pi with n
// = 4 the step is pi/4, and five points are written.
void arcPointsYZ(float a0, float a1, const core::Vector3& centre, float radius, float yScale, uint32_t n,
                 core::Vector3* out) {
  const float step = arcStep(a0, a1, n);
  // The counter is 64 bits wide because a 32-bit one could never exceed the largest n, and the
  // loop would not end.
  for (uint64_t i = 0; i <= n; ++i) {
    const float theta = a0 + static_cast<float>(i) * step;
    out[i] = core::Vector3{centre.x, centre.y + std::sin(theta) * radius * yScale, centre.z + std::cos(theta) * radius};
  }
}

// Here angle 0 lies on the +x side; yScale flattens or stretches the arc in y alone.
void arcPointsXY(float a0, float a1, const core::Vector3& centre, float radius, float yScale, uint32_t n,
                 core::Vector3* out) {
  const float step = arcStep(a0, a1, n);
  for (uint64_t i = 0; i <= n; ++i) {
    const float theta = a0 + static_cast<float>(i) * step;
    out[i] = core::Vector3{centre.x + std::cos(theta) * radius, centre.y + std::sin(theta) * radius * yScale, centre.z};
  }
}

// The normals have unit length only if direction has it in x and z. With direction (1, 0, 0),
// radius 2 and angle 0, the point lies 2 along x from the centre and its normal is (-1, 0, 0).
void arcPointsAlongDirection(float a0, float a1, const core::Vector3& centre, float radius,
                             const core::Vector3& direction, uint32_t n, core::Vector3* points,
                             core::Vector3* normals) {
  const float step = arcStep(a0, a1, n);
  for (uint64_t i = 0; i <= n; ++i) {
    const float theta = a0 + static_cast<float>(i) * step;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    normals[i] = core::Vector3{-c * direction.x, -s, -c * direction.z};
    points[i] =
        core::Vector3{centre.x + c * direction.x * radius, centre.y + s * radius, centre.z + c * radius * direction.z};
  }
}

void subdivideSegment(const core::Vector3& a, const core::Vector3& b, uint32_t n, core::Vector3* out) {
  // For n = 0 this is infinite, but the loop does not run and the result is never used.
  const float inverse = 1.0f / static_cast<float>(n);
  const core::Vector3 step{(b.x - a.x) * inverse, (b.y - a.y) * inverse, (b.z - a.z) * inverse};
  const core::Vector3 start = a;  // out may begin at a
  for (uint32_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(i);
    out[i] = core::Vector3{start.x + k * step.x, start.y + k * step.y, start.z + k * step.z};
  }
  // Copying b avoids the rounding of the last step. As b is a reference read only now, it may be
  // out[n] itself but no earlier entry of out.
  out[n] = b;
}

void subdivideSegment4(core::Color4 a, core::Color4 b, uint32_t n, core::Color4* out) {
  const float inverse = 1.0f / static_cast<float>(n);
  const core::Color4 step{(b.r - a.r) * inverse, (b.g - a.g) * inverse, (b.b - a.b) * inverse, (b.a - a.a) * inverse};
  for (uint32_t i = 0; i < n; ++i) {
    const float k = static_cast<float>(i);
    out[i] = core::Color4{a.r + k * step.r, a.g + k * step.g, a.b + k * step.b, a.a + k * step.a};
  }
  out[n] = b;
}

// The control points are taken by value, so out may point at one of them.
core::Vector3* bezierPoint(core::Vector3* out, core::Vector3 p0, core::Vector3 p1, core::Vector3 p2, core::Vector3 p3,
                           float t) {
  // Three rounds of blending per axis: 0, 0, 1, 1 at t = 0.5 gives 0, 0.5, 1, then 0.25, 0.75,
  // then 0.5.
  auto axis = [t](float a, float b, float c, float d) {
    const float ab = lerp(a, b, t), bc = lerp(b, c, t), cd = lerp(c, d, t);
    const float abc = lerp(ab, bc, t), bcd = lerp(bc, cd, t);
    return lerp(abc, bcd, t);
  };
  *out = core::Vector3{axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
  return out;
}

// Whatever z held before is lost. The points (0, 0), (3, 4), (3, 9) first get lengths 0, 5, 10 and
// end with 0, 0.5, 1.
bool arcLengthParameters(int32_t count, core::Vector3* points) {
  if (count < 1) return true;
  points[0].z = 0.0f;
  for (int32_t i = 1; i < count; ++i) {
    const float dx = points[i].x - points[i - 1].x;
    const float dy = points[i].y - points[i - 1].y;
    points[i].z = points[i - 1].z + std::sqrt(dx * dx + dy * dy);
  }
  const float total = points[count - 1].z;
  if (total > 0.0f) {
    for (int32_t i = 1; i < count; ++i) points[i].z = points[i].z / total;
  }
  return true;
}

// The sum of a and b must not be zero. For a circle h is 0 and the fraction is 1, leaving pi times
// 2a; for b = 0 it is 187/147, giving about 3.996a.
float ellipsePerimeter(float a, float b) {
  const float ratio = (a - b) / (a + b);
  const float h = ratio * ratio;
  const float sum = a + b;
  return 3.1415927f * sum * (256.0f - 48.0f * h - 21.0f * h * h) / (256.0f - 112.0f * h + 3.0f * h * h);
}

}  // namespace geometry

/*
 * Tests a point against an upright cylinder and a segment against a sphere; each function writes
 * its results through reference parameters and returns whether there was contact.
 */
#include "core/shape_tests.h"

#include <cmath>

#include "core/vector_math.h"

namespace core {

bool pushOutOfVerticalCylinder(const Vector3& centre, Vector3& point, float radius, Vector3& normal) {
  const float dx = point.x - centre.x;
  const float dz = point.z - centre.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // On the axis there is no direction to push in.
  if (!(d < radius && d > 0.0001f)) return false;
  normal = Vector3{dx / d, 0.0f, dz / d};
  const float push = radius - d;
  point.x += normal.x * push;
  point.z += normal.z * push;
  return true;
}

bool intersectSegmentSphere(const Vector3& start, const Vector3& direction, const Vector3& centre, float radius,
                            Vector3& hit, Vector3& normal) {
  hit = Vector3{0.0f, 0.0f, 0.0f};
  normal = Vector3{0.0f, 1.0f, 0.0f};
  Vector3 d;
  subtractVectors(d, start, centre);
  const float b = dotVectors(d, direction);
  const float a = dotVectors(direction, direction);
  // Discriminant of a t^2 + 2 b t + c = 0, where the halved middle term cancels the usual 4. A
  // zero direction gives 0 here and leaves before the divisions by a.
  const float disc = b * b - (dotVectors(d, d) - radius * radius) * a;
  if (!(disc > 0.0f)) return false;
  const float root = std::sqrt(disc);
  const float t1 = (root - b) / a;
  const float t2 = (-b - root) / a;
  const float t = t1 < t2 ? t1 : t2;
  // Just the nearer crossing is tested: start x -3, direction x 4 and radius 1 at the origin give
  // t 0.5 and 1, so the hit is at x -1.
  if (!(t >= -0.5f && t <= 1.0f)) return false;
  hit = Vector3{start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t};
  Vector3 outward;
  subtractVectors(outward, hit, centre);
  const float length = vectorLength(outward);
  if (length > 0.0f) outward = Vector3{outward.x / length, outward.y / length, outward.z / length};
  normal = outward;
  return true;
}

}  // namespace core

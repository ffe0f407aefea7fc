/*
 * Small inline arithmetic on three-float vectors, in two styles: functions that write to a
 * reference and return it, so calls can be chained, and functions that return a new value. Each
 * vector result is built complete in a temporary before it is assigned, so out may be the same
 * object as an operand. The arithmetic passes NaN and infinity on; isFiniteVector is the test for
 * them.
 */
#pragma once
// Three-float vector operations. Out parameters come first; the "in place"
// ones change their first vector operand and copy the result out as well.
#include <cmath>

#include "core/math_types.h"
#include "core/ptr_array.h"

namespace core {

// The squares are summed as floats, so components near 2e19 can already overflow to infinity.
inline float vectorLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

inline float pointDistance(const Vector3& a, const Vector3& b) {
  return vectorLength(Vector3{b.x - a.x, b.y - a.y, b.z - a.z});
}

// Tested by axis, not by length. A component equal to the tolerance is not zero, and NaN fails the
// comparison, so a vector holding one is not zero either.
inline bool isZeroVector(const Vector3& v) {
  return std::fabs(v.x) < kFloatTolerance && std::fabs(v.y) < kFloatTolerance && std::fabs(v.z) < kFloatTolerance;
}

inline bool isFiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline Vector3 absVector(const Vector3& v) { return Vector3{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// With v (1, 2, 3) and s 1, both v and out end as (2, 3, 4); vectorPlusScalar leaves v alone.
inline Vector3& addScalarToVector(Vector3& out, Vector3& v, float s) {
  v = Vector3{v.x + s, v.y + s, v.z + s};
  return out = v;
}

inline Vector3& subtractScalarFromVector(Vector3& out, Vector3& v, float s) {
  v = Vector3{v.x - s, v.y - s, v.z - s};
  return out = v;
}

inline Vector3& multiplyVectorInPlace(Vector3& out, Vector3& v, const Vector3& w) {
  v = Vector3{v.x * w.x, v.y * w.y, v.z * w.z};
  return out = v;
}

// Each new component needs two old ones, so v changes only once all three are computed. The
// operand order sets the sign: x cross y is +z, y cross x is -z.
inline Vector3& crossInPlace(Vector3& v, const Vector3& w) {
  return v = Vector3{v.y * w.z - v.z * w.y, v.z * w.x - v.x * w.z, v.x * w.y - v.y * w.x};
}

inline Vector3& multiplyVectors(Vector3& out, const Vector3& a, const Vector3& b) {
  return out = Vector3{a.x * b.x, a.y * b.y, a.z * b.z};
}

inline Vector3& addVectors(Vector3& out, const Vector3& a, const Vector3& b) {
  return out = Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector3& subtractVectors(Vector3& out, const Vector3& a, const Vector3& b) {
  return out = Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector3& scalarTimesVector(Vector3& out, float s, const Vector3& v) {
  return out = Vector3{s * v.x, s * v.y, s * v.z};
}

inline Vector3& vectorPlusScalar(Vector3& out, const Vector3& v, float s) {
  return out = Vector3{v.x + s, v.y + s, v.z + s};
}

inline Vector3& scalarPlusVector(Vector3& out, float s, const Vector3& v) {
  return out = Vector3{s + v.x, s + v.y, s + v.z};
}

inline Vector3& vectorMinusScalar(Vector3& out, const Vector3& v, float s) {
  return out = Vector3{v.x - s, v.y - s, v.z - s};
}

// The vector is what gets subtracted: s 1 and v (0.25, 1, 2) give (0.75, 0, -1).
inline Vector3& scalarMinusVector(Vector3& out, float s, const Vector3& v) {
  return out = Vector3{s - v.x, s - v.y, s - v.z};
}

inline float dotVectors(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The same operations returning their result, for use inside expressions.
inline Vector3 vectorSum(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 vectorDifference(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 scaledVector(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Component by component.
inline Vector3 vectorProduct(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vector3 crossVectors(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Fixed-step array of vectors (debug points, room outlines); grown storage is left unset.
inline void appendToVectorArray(GrowArray<Vector3>& array, const Vector3& v) { appendToArray(array, v); }

}  // namespace core

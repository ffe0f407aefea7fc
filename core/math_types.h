#pragma once
// The small value types of the program's geometry, in 32-bit floats with
// Direct3D's conventions: y points up, x-z is the horizontal plane, points
// are row vectors (p' = p M), and a matrix keeps its translation in the
// fourth row.
#include <cstdint>

namespace core {

// Every near-equality and near-zero test: the smallest float step above 1.
inline constexpr float kFloatTolerance = 1.1920929e-7f;

struct Vector3 {
  float x, y, z;
};

// Colours (r, g, b, a nominally 0 to 1) and other four-float values.
struct Color4 {
  float r, g, b, a;
};

// Row-major: m[row][column]; elements 12, 13, 14 are m[3][0..2].
struct Matrix {
  float m[4][4];
};

struct BoundingBox {
  Vector3 min;
  Vector3 max;
};

}  // namespace core

#pragma once
// The matrix and vector helpers of the utility layer, with Direct3D's
// conventions: points are row vectors (p' = p M), a matrix is stored row by
// row with the translation in the fourth row, the coordinate system is
// left-handed with +y up. Every function writes its first argument and
// returns it (null where the result does not exist), and the output may be
// one of the inputs.
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform::d3dx {

struct Vector2 {
  float x = 0.0f, y = 0.0f;
};

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  friend bool operator==(const Vector3&, const Vector3&) = default;
};

struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  friend bool operator==(const Vector4&, const Vector4&) = default;
};

struct Quaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
  friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

struct Matrix {
  float m[4][4] = {};
  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  const float* data() const { return &m[0][0]; }
  float* data() { return &m[0][0]; }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};
static_assert(sizeof(Matrix) == 64, "a matrix is sixteen floats");

// The same matrix viewed over sixteen floats of a caller's.
inline const Matrix* asMatrix(const float* sixteen) { return reinterpret_cast<const Matrix*>(sixteen); }
inline Matrix* asMatrix(float* sixteen) { return reinterpret_cast<Matrix*>(sixteen); }

Matrix* matrixIdentity(Matrix* out);
bool matrixIsIdentity(const Matrix* m);
// out = a b: transforming by out is transforming by a, then by b.
Matrix* matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* matrixTranspose(Matrix* out, const Matrix* m);
Matrix* matrixScaling(Matrix* out, float sx, float sy, float sz);
Matrix* matrixTranslation(Matrix* out, float x, float y, float z);
// Rotations by an angle in radians, clockwise when looking along the axis toward the origin.
Matrix* matrixRotationX(Matrix* out, float angle);
Matrix* matrixRotationY(Matrix* out, float angle);
Matrix* matrixRotationZ(Matrix* out, float angle);
Matrix* matrixRotationAxis(Matrix* out, const Vector3* axis, float angle);
Matrix* matrixRotationQuaternion(Matrix* out, const Quaternion* q);
// A view matrix: eye at the origin looking along +z, up along +y.
Matrix* matrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
// Projection to depth 0 at the near plane and 1 at the far plane; fovY in radians, aspect = width / height.
Matrix* matrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
float matrixDeterminant(const Matrix* m);
// Null (out unchanged) when the matrix has no inverse; determinant receives it when given.
Matrix* matrixInverse(Matrix* out, float* determinant, const Matrix* m);
// m = scale, then rotation, then translation. D3D_OK, or D3DERR_INVALIDCALL
// (outputs unchanged) when a scale is zero. A mirrored matrix gives a negative
// x scale, so that the rotation stays a rotation.
HResult matrixDecompose(Vector3* outScale, Quaternion* outRotation, Vector3* outTranslation, const Matrix* m);

Quaternion* quaternionRotationMatrix(Quaternion* out, const Matrix* m);
Quaternion* quaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle);
Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q);

float vec3Length(const Vector3* v);
float vec3LengthSq(const Vector3* v);
float vec3Dot(const Vector3* a, const Vector3* b);
Vector3* vec3Cross(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Add(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Subtract(Vector3* out, const Vector3* a, const Vector3* b);
Vector3* vec3Scale(Vector3* out, const Vector3* v, float s);
// A zero vector stays zero.
Vector3* vec3Normalize(Vector3* out, const Vector3* v);
// (x, y, z, 1) m, divided by its w.
Vector3* vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);
// (x, y, z, 0) m: directions, without translation.
Vector3* vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m);
// (x, y, z, 1) m with its w.
Vector4* vec3Transform(Vector4* out, const Vector3* v, const Matrix* m);
Vector4* vec4Transform(Vector4* out, const Vector4* v, const Matrix* m);

}  // namespace platform::d3dx

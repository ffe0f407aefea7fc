/*
 * Matrix, quaternion and vector arithmetic on plain structs, with no state kept between calls. The
 * rotation, scaling and translation builders start from matrixIdentity and overwrite only the
 * elements they need. The larger functions are composed from the small ones: the view matrix from
 * the vector helpers, the decomposition from row lengths, the determinant and the quaternion
 * conversion. Where an input may also be the output, the result is complete before it is stored.
 * Pointers must be valid; only the determinant argument of matrixInverse may be null.
 */
#include "platform/d3dx/d3dx_math.h"

#include <cmath>

#include "platform/d3d9/d3d9_types.h"

namespace platform::d3dx {

Matrix* matrixIdentity(Matrix* out) {
  *out = Matrix{};
  for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
  return out;
}

// Compares exactly, without tolerance. A matrix multiplied by its computed inverse may miss by a
// rounding error and then gives false, as does any NaN.
bool matrixIsIdentity(const Matrix* m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m->m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Collects the product in r because out may be a or b, whose elements are still being read until
// the loops end.
Matrix* matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    }
  }
  *out = r;
  return out;
}

// Built in r: transposing in place would overwrite m[0][1] before it is read for m[1][0].
Matrix* matrixTranspose(Matrix* out, const Matrix* m) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  }
  *out = r;
  return out;
}

Matrix* matrixScaling(Matrix* out, float sx, float sy, float sz) {
  matrixIdentity(out);
  out->m[0][0] = sx;
  out->m[1][1] = sy;
  out->m[2][2] = sz;
  return out;
}

// The offsets go in the fourth row, which a point picks up through its w of 1: with x = 10, the
// point (1, 2, 3) becomes (11, 2, 3).
Matrix* matrixTranslation(Matrix* out, float x, float y, float z) {
  matrixIdentity(out);
  out->m[3][0] = x;
  out->m[3][1] = y;
  out->m[3][2] = z;
  return out;
}

// A quarter turn carries +y to +z: the row vector (0, 1, 0) picks out row 1, which is then (0, 0,
// 1).
Matrix* matrixRotationX(Matrix* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out->m[1][1] = c;
  out->m[1][2] = s;
  out->m[2][1] = -s;
  out->m[2][2] = c;
  return out;
}

// The minus sign sits above the diagonal here, unlike in the X and Z rotations, because the cycle
// runs from z to x: a quarter turn carries +z to +x.
Matrix* matrixRotationY(Matrix* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][2] = -s;
  out->m[2][0] = s;
  out->m[2][2] = c;
  return out;
}

// A quarter turn carries +x to +y.
Matrix* matrixRotationZ(Matrix* out, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  matrixIdentity(out);
  out->m[0][0] = c;
  out->m[0][1] = s;
  out->m[1][0] = -s;
  out->m[1][1] = c;
  return out;
}

// Rodrigues' rotation formula, with t = 1 - cos. For the axis (0, 0, 1) it reduces to
// matrixRotationZ: m[0][1] is s, m[1][0] is -s and m[2][2] is t + c = 1. The formula needs a unit
// axis, hence the normalization; a zero axis stays zero and leaves just the cosine on the
// diagonal.
Matrix* matrixRotationAxis(Matrix* out, const Vector3* axis, float angle) {
  Vector3 n;
  vec3Normalize(&n, axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  matrixIdentity(out);
  out->m[0][0] = t * n.x * n.x + c;
  out->m[0][1] = t * n.x * n.y + s * n.z;
  out->m[0][2] = t * n.x * n.z - s * n.y;
  out->m[1][0] = t * n.x * n.y - s * n.z;
  out->m[1][1] = t * n.y * n.y + c;
  out->m[1][2] = t * n.y * n.z + s * n.x;
  out->m[2][0] = t * n.x * n.z + s * n.y;
  out->m[2][1] = t * n.y * n.z - s * n.x;
  out->m[2][2] = t * n.z * n.z + c;
  return out;
}

// Expects a unit quaternion and does not normalize it; another length distorts the matrix. With z
// and w both about 0.7071, m[0][0] is 0 and m[0][1] is 1, the quarter turn of matrixRotationZ.
Matrix* matrixRotationQuaternion(Matrix* out, const Quaternion* q) {
  const float x = q->x, y = q->y, z = q->z, w = q->w;
  matrixIdentity(out);
  out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
  out->m[0][1] = 2.0f * (x * y + z * w);
  out->m[0][2] = 2.0f * (x * z - y * w);
  out->m[1][0] = 2.0f * (x * y - z * w);
  out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
  out->m[1][2] = 2.0f * (y * z + x * w);
  out->m[2][0] = 2.0f * (x * z + y * w);
  out->m[2][1] = 2.0f * (y * z - x * w);
  out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
  return out;
}

// Builds the camera's axes and stores them as columns, which is the inverse of the rotation that
// would place the camera in the world. For an eye at (0, 0, -5) looking at the origin with +y up,
// the axes are the world's own and m[3][2] is 5, so the origin lands at depth 5. If eye equals at,
// or up is parallel to the view direction, the cross product is zero and so are the axes derived
// from it.
Matrix* matrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
  Vector3 zAxis, xAxis, yAxis;
  vec3Subtract(&zAxis, at, eye);
  vec3Normalize(&zAxis, &zAxis);
  vec3Cross(&xAxis, up, &zAxis);
  vec3Normalize(&xAxis, &xAxis);
  // Needs no normalization, since zAxis and xAxis are already unit length and perpendicular.
  vec3Cross(&yAxis, &zAxis, &xAxis);
  matrixIdentity(out);
  out->m[0][0] = xAxis.x;
  out->m[1][0] = xAxis.y;
  out->m[2][0] = xAxis.z;
  out->m[0][1] = yAxis.x;
  out->m[1][1] = yAxis.y;
  out->m[2][1] = yAxis.z;
  out->m[0][2] = zAxis.x;
  out->m[1][2] = zAxis.y;
  out->m[2][2] = zAxis.z;
  // Moves the eye to the origin, measured along the new axes rather than the world's.
  out->m[3][0] = -vec3Dot(&xAxis, eye);
  out->m[3][1] = -vec3Dot(&yAxis, eye);
  out->m[3][2] = -vec3Dot(&zAxis, eye);
  return out;
}

// The planes must differ and aspect must not be zero, as both end up in divisors. With planes at 1
// and 101, m[2][2] is 1.01 and m[3][2] is -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1
// after the division by w.
Matrix* matrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  *out = Matrix{};
  out->m[0][0] = xScale;
  out->m[1][1] = yScale;
  out->m[2][2] = zFar / (zFar - zNear);
  // Copies the view-space z into w, so the later division by w makes distant things smaller.
  out->m[2][3] = 1.0f;
  out->m[3][2] = -zNear * zFar / (zFar - zNear);
  return out;
}

namespace {

// Determinants of the 2x2 minors of rows 0-1 and rows 2-3, by column pair.
struct Minors {
  // Indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23; s comes from the upper
  // two rows, c from the lower two.
  float s[6], c[6];
  explicit Minors(const Matrix& a) {
    const auto& m = a.m;
    s[0] = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    s[1] = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    s[2] = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    s[3] = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    s[4] = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    s[5] = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    c[5] = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    c[4] = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    c[3] = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    c[2] = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    c[1] = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    c[0] = m[2][0] * m[3][1] - m[3][0] * m[2][1];
  }
  // Laplace expansion over two rows: each s is multiplied by the c of the two remaining columns,
  // so the indices add up to 5. The signs belong to the column pairs and must stay with them.
  float determinant() const {
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
  }
};

}  // namespace

float matrixDeterminant(const Matrix* m) { return Minors(*m).determinant(); }

// Divides the matrix of cofactors, already transposed, by the determinant, reusing the minors for
// both. For a scaling by 2 on three axes the determinant is 8, c[5] is 2, and r.m[0][0] becomes 2
// * 2 / 8 = 0.5.
Matrix* matrixInverse(Matrix* out, float* determinant, const Matrix* in) {
  const Minors k(*in);
  const float det = k.determinant();
  // Written before the test below, so the caller gets the value even when null is returned.
  if (determinant) *determinant = det;
  // Only an exact zero or a non-finite value is refused; a nearly singular matrix still gets an
  // inverse, with large and imprecise elements.
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const float inv = 1.0f / det;
  const auto& m = in->m;
  const float* s = k.s;
  const float* c = k.c;
  // Holds the result because out may be the input, which is read up to the last element.
  Matrix r;
  r.m[0][0] = (m[1][1] * c[5] - m[1][2] * c[4] + m[1][3] * c[3]) * inv;
  r.m[0][1] = (-m[0][1] * c[5] + m[0][2] * c[4] - m[0][3] * c[3]) * inv;
  r.m[0][2] = (m[3][1] * s[5] - m[3][2] * s[4] + m[3][3] * s[3]) * inv;
  r.m[0][3] = (-m[2][1] * s[5] + m[2][2] * s[4] - m[2][3] * s[3]) * inv;
  r.m[1][0] = (-m[1][0] * c[5] + m[1][2] * c[2] - m[1][3] * c[1]) * inv;
  r.m[1][1] = (m[0][0] * c[5] - m[0][2] * c[2] + m[0][3] * c[1]) * inv;
  r.m[1][2] = (-m[3][0] * s[5] + m[3][2] * s[2] - m[3][3] * s[1]) * inv;
  r.m[1][3] = (m[2][0] * s[5] - m[2][2] * s[2] + m[2][3] * s[1]) * inv;
  r.m[2][0] = (m[1][0] * c[4] - m[1][1] * c[2] + m[1][3] * c[0]) * inv;
  r.m[2][1] = (-m[0][0] * c[4] + m[0][1] * c[2] - m[0][3] * c[0]) * inv;
  r.m[2][2] = (m[3][0] * s[4] - m[3][1] * s[2] + m[3][3] * s[0]) * inv;
  r.m[2][3] = (-m[2][0] * s[4] + m[2][1] * s[2] - m[2][3] * s[0]) * inv;
  r.m[3][0] = (-m[1][0] * c[3] + m[1][1] * c[1] - m[1][2] * c[0]) * inv;
  r.m[3][1] = (m[0][0] * c[3] - m[0][1] * c[1] + m[0][2] * c[0]) * inv;
  r.m[3][2] = (-m[3][0] * s[3] + m[3][1] * s[1] - m[3][2] * s[0]) * inv;
  r.m[3][3] = (m[2][0] * s[3] - m[2][1] * s[1] + m[2][2] * s[0]) * inv;
  *out = r;
  return out;
}

// With row vectors, each of the first three rows is a rotated axis times its scale, so the row
// lengths are the scales. The fourth column is not read.
HResult matrixDecompose(Vector3* outScale, Quaternion* outRotation, Vector3* outTranslation, const Matrix* m) {
  Vector3 rows[3];
  Vector3 scale;
  for (int i = 0; i < 3; ++i) rows[i] = {m->m[i][0], m->m[i][1], m->m[i][2]};
  scale.x = vec3Length(&rows[0]);
  scale.y = vec3Length(&rows[1]);
  scale.z = vec3Length(&rows[2]);
  // Tested before any output is written and before the divisions below.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return d3d9::D3DERR_INVALIDCALL;
  Matrix rotation;
  // The identity's fourth row and column make the 4x4 determinant below equal that of the 3x3
  // rotation part.
  matrixIdentity(&rotation);
  const float inverse[3] = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
  for (int i = 0; i < 3; ++i) {
    rotation.m[i][0] = rows[i].x * inverse[i];
    rotation.m[i][1] = rows[i].y * inverse[i];
    rotation.m[i][2] = rows[i].z * inverse[i];
  }
  // A negative determinant means a mirroring, which no quaternion can express. Negating both the x
  // scale and row 0 leaves their product unchanged. For the diagonal (1, 1, -1) the scale becomes
  // (-1, 1, 1) and the rotation the diagonal (-1, 1, -1), a half turn about y.
  if (matrixDeterminant(&rotation) < 0.0f) {
    scale.x = -scale.x;
    for (int j = 0; j < 3; ++j) rotation.m[0][j] = -rotation.m[0][j];
  }
  *outScale = scale;
  quaternionRotationMatrix(outRotation, &rotation);
  *outTranslation = {m->m[3][0], m->m[3][1], m->m[3][2]};
  return d3d9::D3D_OK;
}

// Expects a pure rotation, without scale or mirroring. Each branch takes one component from a
// square root and divides by s, four times that component, so the cases choose one that is well
// away from zero. For a half turn about x, the diagonal (1, -1, -1), the trace is -1; the second
// branch has s = 4 and gives (1, 0, 0, 0).
Quaternion* quaternionRotationMatrix(Quaternion* out, const Matrix* in) {
  const auto& m = in->m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    q = {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
  }
  *out = q;
  return out;
}

// Uses half the angle because a quaternion acts twice on a vector: a half turn about y gives (0,
// 1, 0, 0) up to rounding.
Quaternion* quaternionRotationAxis(Quaternion* out, const Vector3* axis, float angle) {
  Vector3 n;
  vec3Normalize(&n, axis);
  const float s = std::sin(angle / 2.0f);
  *out = {n.x * s, n.y * s, n.z * s, std::cos(angle / 2.0f)};
  return out;
}

// A zero quaternion gives four zeros, w included, and not the identity that a default Quaternion
// holds.
Quaternion* quaternionNormalize(Quaternion* out, const Quaternion* q) {
  const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
  if (length == 0.0f) {
    *out = {0.0f, 0.0f, 0.0f, 0.0f};
  } else {
    *out = {q->x / length, q->y / length, q->z / length, q->w / length};
  }
  return out;
}

float vec3LengthSq(const Vector3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float vec3Length(const Vector3* v) { return std::sqrt(vec3LengthSq(v)); }
float vec3Dot(const Vector3* a, const Vector3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The order of the operands decides the sign: swapping a and b negates the result. The braces
// compute all three components before the assignment, so out may be a or b.
Vector3* vec3Cross(Vector3* out, const Vector3* a, const Vector3* b) {
  *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  return out;
}

Vector3* vec3Add(Vector3* out, const Vector3* a, const Vector3* b) {
  *out = {a->x + b->x, a->y + b->y, a->z + b->z};
  return out;
}

Vector3* vec3Subtract(Vector3* out, const Vector3* a, const Vector3* b) {
  *out = {a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

Vector3* vec3Scale(Vector3* out, const Vector3* v, float s) {
  *out = {v->x * s, v->y * s, v->z * s};
  return out;
}

// The zero test avoids 0 / 0, which would give NaN. Lengths are squared in float, so a vector as
// short as 1e-30 also counts as zero. (3, 4, 0) has length 5 and gives (0.6, 0.8, 0).
Vector3* vec3Normalize(Vector3* out, const Vector3* v) {
  const float length = vec3Length(v);
  if (length == 0.0f) {
    *out = {0.0f, 0.0f, 0.0f};
  } else {
    *out = {v->x / length, v->y / length, v->z / length};
  }
  return out;
}

// The fourth row is added whole because the point's w is taken as 1.
Vector4* vec3Transform(Vector4* out, const Vector3* v, const Matrix* m) {
  const auto& a = m->m;
  *out = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + a[3][0],
          v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + a[3][1],
          v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + a[3][2],
          v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + a[3][3]};
  return out;
}

// The w of the result must not be zero, or the division gives infinities or NaN. Under
// matrixPerspectiveFovLH that w is the point's view-space z.
Vector3* vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
  Vector4 r;
  vec3Transform(&r, v, m);
  *out = {r.x / r.w, r.y / r.w, r.z / r.w};
  return out;
}

// The result is not normalized: a matrix that scales by 2 doubles the length. Under uneven
// scaling, surface normals need the inverse transpose matrix to stay perpendicular.
Vector3* vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m) {
  const auto& a = m->m;
  *out = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0], v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1],
          v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2]};
  return out;
}

// A w of 1 gives the same as vec3Transform; a w of 0 drops the translation.
Vector4* vec4Transform(Vector4* out, const Vector4* v, const Matrix* m) {
  const auto& a = m->m;
  *out = {v->x * a[0][0] + v->y * a[1][0] + v->z * a[2][0] + v->w * a[3][0],
          v->x * a[0][1] + v->y * a[1][1] + v->z * a[2][1] + v->w * a[3][1],
          v->x * a[0][2] + v->y * a[1][2] + v->z * a[2][2] + v->w * a[3][2],
          v->x * a[0][3] + v->y * a[1][3] + v->z * a[2][3] + v->w * a[3][3]};
  return out;
}

}  // namespace platform::d3dx

/*
 * Inverts rigid transforms by transposing the 3x3 part and then deriving the translation row from
 * that result, so the 3x3 part has to be finished first.
 */
#include "core/matrix_math.h"

namespace core {

namespace {

// -(t R) for the translation row of an inverse whose 3x3 part is R.
void setInverseTranslation(Matrix& out, const float t[3]) {
  for (int j = 0; j < 3; ++j) out.m[3][j] = -(t[0] * out.m[0][j] + t[1] * out.m[1][j] + t[2] * out.m[2][j]);
}

}  // namespace

Matrix identityMatrix() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Vector3 transformPoint(const Vector3& p, const Matrix& m) {
  return Vector3{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                 p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                 p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Matrix& invertScaledRigidMatrix(Matrix& out, const Matrix& m) {
  const Matrix source = m;  // out may be m
  // The first row's squared length is the squared scale. With scale 2, s is 0.25, so a diagonal 2
  // becomes 0.5 and a translation x of 6 becomes -(6 * 0.5) = -3.
  const float s =
      1.0f / (source.m[0][0] * source.m[0][0] + source.m[0][1] * source.m[0][1] + source.m[0][2] * source.m[0][2]);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.m[i][j] = source.m[j][i] * s;
  }
  const float t[3] = {source.m[3][0], source.m[3][1], source.m[3][2]};
  setInverseTranslation(out, t);
  for (int i = 0; i < 4; ++i) out.m[i][3] = source.m[i][3];
  return out;
}

Matrix& invertRigidMatrixInPlace(Matrix& m) {
  for (int i = 0; i < 3; ++i) {
    // Starting past the diagonal swaps each pair once; a full loop would swap them back.
    for (int j = i + 1; j < 3; ++j) {
      const float swap = m.m[i][j];
      m.m[i][j] = m.m[j][i];
      m.m[j][i] = swap;
    }
  }
  // Copied because the row is overwritten while all three values are still needed.
  const float t[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
  setInverseTranslation(m, t);
  return m;
}

}  // namespace core

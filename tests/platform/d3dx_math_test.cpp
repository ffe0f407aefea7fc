// The utility layer's maths against results worked out by hand with
// Direct3D's conventions: row vectors, translation in the fourth row,
// left-handed, depth 0 to 1.
#include "platform/d3dx/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/d3d9/d3d9_types.h"

using namespace platform::d3dx;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTolerance = 1e-5f;

// Each component is compared on its own with an absolute tolerance, so the default 1e-5 suits the
// small values used here.
void expectVector(const Vector3& v, float x, float y, float z, float tolerance = kTolerance) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void expectMatrix(const Matrix& m, const float (&expected)[4][4], float tolerance = kTolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], tolerance) << "element " << r << "," << c;
  }
}

// Goes through the point transform, which takes w as 1 and divides by the resulting w. That lets
// the same helper check rigid matrices, where the divide changes nothing, and projections, where
// it matters.
Vector3 transformed(const Vector3& v, const Matrix& m) {
  Vector3 out;
  vec3TransformCoord(&out, &v, &m);
  return out;
}

}  // namespace

TEST(D3dxMath, RotationsTurnTheAxesTheDirect3DWay) {
  Matrix m;
  // About x, +y goes to +z; about y, +x goes to -z; about z, +x goes to +y.
  expectVector(transformed({0, 1, 0}, *matrixRotationX(&m, kPi / 2)), 0, 0, 1);
  // m still holds the rotation about x, because the call inside the previous check wrote it before
  // returning its address.
  expectVector(transformed({0, 0, 1}, m), 0, -1, 0);
  expectVector(transformed({1, 0, 0}, *matrixRotationY(&m, kPi / 2)), 0, 0, -1);
  expectVector(transformed({0, 0, 1}, m), 1, 0, 0);
  expectVector(transformed({1, 0, 0}, *matrixRotationZ(&m, kPi / 2)), 0, 1, 0);
  // The general axis form agrees with the single-axis ones.
  Matrix axis;
  // The axis has length 2 on purpose: the result can match matrixRotationY only if the axis is
  // normalised first.
  const Vector3 y{0, 2, 0};
  matrixRotationAxis(&axis, &y, 0.7f);
  matrixRotationY(&m, 0.7f);
  expectMatrix(axis, m.m);
}

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  Matrix t, r, tr, rt;
  matrixTranslation(&t, 1, 2, 3);
  matrixRotationY(&r, kPi / 2);
  matrixMultiply(&tr, &t, &r);
  matrixMultiply(&rt, &r, &t);
  // (1,0,0) moved to (2,2,3), then turned: (3,2,-2).
  expectVector(transformed({1, 0, 0}, tr), 3, 2, -2);
  // Turned to (0,0,-1), then moved: (1,2,2).
  expectVector(transformed({1, 0, 0}, rt), 1, 2, 2);

  // The output may be an input.
  Matrix a = t;
  // The output is also the left operand, so the product must not overwrite elements that are still
  // to be read. The same inputs go through the same arithmetic as for tr, which is why the
  // comparison can be exact.
  matrixMultiply(&a, &a, &r);
  EXPECT_EQ(a, tr);

  Matrix s;
  matrixScaling(&s, 2, 3, 4);
  const float scaled[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
  expectMatrix(s, scaled);
  const float translated[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  expectMatrix(t, translated);
}

TEST(D3dxMath, LookAtLeftHandedPutsTheTargetAlongPlusZ) {
  Matrix view;
  const Vector3 up{0, 1, 0}, origin{0, 0, 0};
  const Vector3 behind{0, 0, -5};
  matrixLookAtLH(&view, &behind, &origin, &up);
  // The camera looks along +z with its axes equal to the world's, so the upper part is the
  // identity. The last row holds minus the eye's position along each axis, which puts the origin
  // at z = 5.
  const float fromBehind[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}};
  expectMatrix(view, fromBehind);

  // From +x looking back at the origin the camera's right is +z.
  const Vector3 side{10, 0, 0};
  matrixLookAtLH(&view, &side, &origin, &up);
  // The camera axes stand in the columns: right is (0,0,1), up is (0,1,0) and forward is (-1,0,0).
  // The eye (10,0,0) lies at -10 along forward, so the last row gets +10 in z.
  const float fromSide[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 10, 1}};
  expectMatrix(view, fromSide);
  expectVector(transformed({0, 0, 1}, view), 1, 0, 10);
  expectVector(transformed({0, 3, 0}, view), 0, 3, 10);
}

TEST(D3dxMath, PerspectiveMapsNearToZeroAndFarToOne) {
  Matrix p;
  matrixPerspectiveFovLH(&p, kPi / 2, 2.0f, 1.0f, 101.0f);
  // The y scale is 1/tan(45°) = 1 and the x scale is that over the aspect, 0.5. Depth uses
  // 101/(101-1) = 1.01 and -1 * 1.01, and the 1 in the third row copies z into w for the divide.
  const float expected[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}};
  expectMatrix(p, expected);
  expectVector(transformed({0, 0, 1}, p), 0, 0, 0);
  expectVector(transformed({0, 0, 101}, p), 0, 0, 1);
  // Before the divide this is (1, 1, 1.01) with w = 2. Depth comes out as 0.505, already past
  // halfway at z = 2 of 101, because depth is not linear in z.
  expectVector(transformed({2, 1, 2}, p), 0.5f, 0.5f, (2 * 1.01f - 1.01f) / 2);

  // The renderer's projection: vertical field 0.8, 4:3, near 0.01, far 10000.
  matrixPerspectiveFovLH(&p, 0.8f, 1.3333f, 0.01f, 10000.0f);
  const float yScale = 1.0f / std::tan(0.4f);
  // 1/tan(0.4), written as a literal so that the check does not rest on the same formula as the
  // code.
  EXPECT_NEAR(p.m[1][1], 2.365222f, 1e-5f);
  EXPECT_NEAR(p.m[0][0], yScale / 1.3333f, 1e-5f);
  EXPECT_NEAR(p.m[2][2], 10000.0f / 9999.99f, 1e-6f);
  EXPECT_NEAR(p.m[3][2], -0.01f * 10000.0f / 9999.99f, 1e-7f);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST(D3dxMath, InverseUndoesTheMatrixAndRefusesASingularOne) {
  Matrix t, r, s, m, tmp;
  matrixTranslation(&t, 1, 2, 3);
  matrixRotationY(&r, kPi / 2);
  matrixMultiply(&m, &t, &r);
  Matrix inverse;
  float determinant = 0;
  ASSERT_NE(matrixInverse(&inverse, &determinant, &m), nullptr);
  // A rotation and a translation both keep volume, so their product has determinant 1.
  EXPECT_NEAR(determinant, 1.0f, kTolerance);
  // (3,2,-2) is where m sends (1,0,0): moved to (2,2,3), then turned.
  expectVector(transformed({3, 2, -2}, inverse), 1, 0, 0);

  // A matrix with every element in play: m times its inverse is the identity.
  const Matrix general{{{2, 1, 0, 0.5f}, {-1, 3, 2, 0}, {0.5f, 0, 1, -1}, {4, -2, 1, 2}}};
  ASSERT_NE(matrixInverse(&inverse, &determinant, &general), nullptr);
  // The determinant is 35.75 by hand. The inverse's own value must agree with the separate
  // function, with a wider tolerance for its larger size.
  EXPECT_NEAR(determinant, matrixDeterminant(&general), 1e-4f);
  matrixMultiply(&tmp, &general, &inverse);
  Matrix identity;
  matrixIdentity(&identity);
  expectMatrix(tmp, identity.m, 1e-5f);
  // Both orders are checked, since the inverse has to cancel the matrix from the left as well as
  // from the right.
  matrixMultiply(&tmp, &inverse, &general);
  expectMatrix(tmp, identity.m, 1e-5f);

  matrixScaling(&s, 2, 3, 4);
  EXPECT_FLOAT_EQ(matrixDeterminant(&s), 24.0f);
  matrixScaling(&s, 1, 0, 1);
  Matrix untouched = t;
  // A zero y scale makes the matrix singular. The call returns null and leaves the output matrix
  // as it was, but it still writes the determinant, which held about 35.75 from the general
  // matrix.
  EXPECT_EQ(matrixInverse(&untouched, &determinant, &s), nullptr);
  EXPECT_EQ(determinant, 0.0f);
  EXPECT_EQ(untouched, t);
}

TEST(D3dxMath, DecomposeGivesScaleRotationAndTranslation) {
  Matrix s, r, t, m;
  matrixScaling(&s, 2, 3, 4);
  matrixRotationY(&r, 0.5f);
  matrixTranslation(&t, 1, 2, 3);
  // Scale first, then rotation, then translation: this is the order in which the decomposition
  // takes a matrix apart.
  matrixMultiply(&m, &s, &r);
  matrixMultiply(&m, &m, &t);
  Vector3 scale, translation;
  Quaternion rotation;
  ASSERT_EQ(matrixDecompose(&scale, &rotation, &translation, &m), platform::d3d9::D3D_OK);
  expectVector(scale, 2, 3, 4);
  expectVector(translation, 1, 2, 3);
  EXPECT_NEAR(rotation.x, 0.0f, kTolerance);
  // A quaternion stores the sine and cosine of half the angle, so a turn of 0.5 about y gives
  // sin(0.25) in y and cos(0.25) in w.
  EXPECT_NEAR(rotation.y, std::sin(0.25f), kTolerance);
  EXPECT_NEAR(rotation.z, 0.0f, kTolerance);
  EXPECT_NEAR(rotation.w, std::cos(0.25f), kTolerance);
  // The quaternion rebuilds the rotation.
  Matrix rebuilt;
  matrixRotationQuaternion(&rebuilt, &rotation);
  expectMatrix(rebuilt, r.m);

  // Rotations of more than half a turn take the other branches of the conversion.
  for (const Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{1, 2, 3}}) {
    Quaternion q, back;
    // At 3 radians w is cos(1.5), about 0.07, and the rotation's trace is about -0.98, so x, y or
    // z dominates instead of w. The axes make each of them the largest in turn, and the last one
    // has all three in play.
    quaternionRotationAxis(&q, &axis, 3.0f);
    matrixRotationQuaternion(&rebuilt, &q);
    quaternionRotationMatrix(&back, &rebuilt);
    // q and -q describe the same rotation, so the result is brought to the sign of the original
    // before comparing.
    const float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x * sign, q.x, kTolerance);
    EXPECT_NEAR(back.y * sign, q.y, kTolerance);
    EXPECT_NEAR(back.z * sign, q.z, kTolerance);
    EXPECT_NEAR(back.w * sign, q.w, kTolerance);
  }

  // A mirror becomes a negative x scale over a true rotation.
  matrixScaling(&m, -2, 3, 4);
  ASSERT_EQ(matrixDecompose(&scale, &rotation, &translation, &m), platform::d3d9::D3D_OK);
  expectVector(scale, -2, 3, 4);
  // Either sign of w is the identity rotation, hence the absolute value.
  EXPECT_NEAR(std::fabs(rotation.w), 1.0f, kTolerance);

  matrixScaling(&m, 1, 0, 1);
  const Vector3 before{7, 7, 7};
  scale = before;
  // A flattened axis leaves no direction to recover the rotation from. The call fails, and the
  // scale keeps the value loaded beforehand.
  EXPECT_EQ(matrixDecompose(&scale, &rotation, &translation, &m), platform::d3d9::D3DERR_INVALIDCALL);
  EXPECT_EQ(scale, before);
}

TEST(D3dxMath, VectorTransformsAndHelpers) {
  Matrix t, r, m;
  matrixTranslation(&t, 10, 20, 30);
  matrixRotationZ(&r, kPi / 2);
  matrixMultiply(&m, &r, &t);
  const Vector3 v{1, 0, 0};
  Vector3 out;
  // Directions turn but do not move.
  expectVector(*vec3TransformNormal(&out, &v, &m), 0, 1, 0);
  expectVector(*vec3TransformCoord(&out, &v, &m), 10, 21, 30);
  Vector4 four;
  vec3Transform(&four, &v, &m);
  EXPECT_NEAR(four.x, 10, kTolerance);
  EXPECT_NEAR(four.y, 21, kTolerance);
  EXPECT_NEAR(four.w, 1, kTolerance);
  // The four-vector form keeps w; the point form divides by it.
  Matrix p;
  matrixPerspectiveFovLH(&p, kPi / 2, 1.0f, 1.0f, 3.0f);
  const Vector3 far{2, 0, 4};
  // z becomes 4 * 1.5 - 1.5 = 4.5 and w becomes 4. The point lies beyond the far plane at 3, so
  // its divided depth is 1.125: nothing is clamped.
  vec3Transform(&four, &far, &p);
  EXPECT_NEAR(four.w, 4.0f, kTolerance);
  expectVector(*vec3TransformCoord(&out, &far, &p), 0.5f, 0, four.z / 4.0f);
  const Vector4 direction{0, 0, 1, 0};
  vec4Transform(&four, &direction, &t);
  // With w = 0 the translation row contributes nothing, so the direction comes back exactly.
  EXPECT_EQ(four, (Vector4{0, 0, 1, 0}));

  const Vector3 a{1, 2, 3}, b{4, 5, 6}, zero{};
  expectVector(*vec3Cross(&out, &a, &b), -3, 6, -3);
  EXPECT_FLOAT_EQ(vec3Dot(&a, &b), 32.0f);
  expectVector(*vec3Normalize(&out, &b), 4 / std::sqrt(77.0f), 5 / std::sqrt(77.0f), 6 / std::sqrt(77.0f));
  // A zero vector has no length to divide by; the result is zero rather than NaN.
  expectVector(*vec3Normalize(&out, &zero), 0, 0, 0);
  // If x were stored first, it would be -3 when y is worked out, giving 3*4 - (-3)*6 = 30 instead
  // of 6. The inputs must be read before the output is written.
  out = a;
  vec3Cross(&out, &out, &b);  // output aliasing an input
  expectVector(out, -3, 6, -3);
}

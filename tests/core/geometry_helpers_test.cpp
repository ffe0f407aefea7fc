/*
 * Checks the vector, colour, scalar, box, matrix and shape helpers against numbers worked out by
 * hand. Computed vectors and colours go through expectVector and expectColour, which allow a small
 * absolute error, while packed colours and the identity matrix are compared exactly. Many helpers
 * write to an out parameter and also return the result, so a call can stand directly inside a
 * check. scaledRotationY builds the matrices for the box and matrix tests, with the translation in
 * the fourth row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/bounding_box.h"
#include "core/colour.h"
#include "core/matrix_math.h"
#include "core/scalar_math.h"
#include "core/shape_tests.h"
#include "core/vector_math.h"

using namespace core;

namespace {

// The tolerance is absolute, so it suits the small coordinates used here and would be too strict
// for very large ones.
void expectVector(const Vector3& v, float x, float y, float z, const char* what = "") {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

void expectColour(const Color4& c, float r, float g, float b, float a, const char* what) {
  EXPECT_NEAR(c.r, r, 1e-6f) << what;
  EXPECT_NEAR(c.g, g, 1e-6f) << what;
  EXPECT_NEAR(c.b, b, 1e-6f) << what;
  EXPECT_NEAR(c.a, a, 1e-6f) << what;
}

// Direct3D's rotation about y (left-handed, row vectors), times a uniform
// scale, plus a translation.
Matrix scaledRotationY(float degrees, float scale, Vector3 t) {
  // The scale is multiplied into the sine and cosine at once, so each of the three rotation rows
  // has the length of the scale. The scaled inverse depends on this when it divides by the squared
  // scale.
  const float r = degrees * 3.14159265358979f / 180.0f;
  const float c = std::cos(r) * scale, s = std::sin(r) * scale;
  Matrix m{};
  m.m[0][0] = c;
  m.m[0][2] = -s;
  m.m[1][1] = scale;
  m.m[2][0] = s;
  m.m[2][2] = c;
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  m.m[3][3] = 1.0f;
  return m;
}

}  // namespace

TEST(VectorHelpers, LengthsTestsAndProducts) {
  EXPECT_FLOAT_EQ(vectorLength(Vector3{3, 4, 12}), 13.0f);
  EXPECT_FLOAT_EQ(pointDistance(Vector3{1, 2, 3}, Vector3{4, 6, 3}), 5.0f);
  EXPECT_TRUE(isZeroVector(Vector3{1e-8f, -1e-7f, 0}));
  EXPECT_FALSE(isZeroVector(Vector3{0, kFloatTolerance, 0}));  // not below the tolerance
  // A very large number is still finite; only NaN and infinity are turned down.
  EXPECT_TRUE(isFiniteVector(Vector3{1e30f, -2, 0}));
  EXPECT_FALSE(isFiniteVector(Vector3{0, std::numeric_limits<float>::quiet_NaN(), 0}));
  EXPECT_FALSE(isFiniteVector(Vector3{0, 0, -std::numeric_limits<float>::infinity()}));
  expectVector(absVector(Vector3{-1, 2, -0.5f}), 1, 2, 0.5f);

  // Cross products as Direct3D computes them: x cross y is z.
  Vector3 v{1, 0, 0};
  expectVector(crossInPlace(v, Vector3{0, 1, 0}), 0, 0, 1);
  v = Vector3{1, 2, 3};
  // Worked by component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3. The first operand is
  // overwritten, so its old values must all be read before the result is stored.
  crossInPlace(v, Vector3{4, 5, 6});
  expectVector(v, -3, 6, -3);

  Vector3 out{};
  expectVector(multiplyVectors(out, Vector3{1, 2, 3}, Vector3{4, 5, 6}), 4, 10, 18);
  expectVector(addVectors(out, Vector3{1, 2, 3}, Vector3{4, 5, 6}), 5, 7, 9);
  expectVector(subtractVectors(out, Vector3{1, 2, 3}, Vector3{4, 5, 6}), -3, -3, -3);
  expectVector(scalarTimesVector(out, 2, Vector3{1, -2, 3}), 2, -4, 6);
  expectVector(vectorPlusScalar(out, Vector3{1, 2, 3}, 1), 2, 3, 4);
  expectVector(scalarPlusVector(out, 1, Vector3{1, 2, 3}), 2, 3, 4);
  expectVector(vectorMinusScalar(out, Vector3{1, 2, 3}, 1), 0, 1, 2);
  expectVector(scalarMinusVector(out, 1, Vector3{1, 2, 3}), 0, -1, -2);
}

// These helpers change their second argument and copy the result to the first. The steps build on
// each other: v goes from 1.5 to 0.5 in x, and multiplying by 2 then gives 1.
TEST(VectorHelpers, InPlaceFormsChangeTheirOperandAndCopyOut) {
  Vector3 v{1, 2, 3}, out{};
  addScalarToVector(out, v, 0.5f);
  expectVector(v, 1.5f, 2.5f, 3.5f, "add");
  expectVector(out, 1.5f, 2.5f, 3.5f, "add");
  subtractScalarFromVector(out, v, 1);
  expectVector(v, 0.5f, 1.5f, 2.5f, "subtract");
  expectVector(out, 0.5f, 1.5f, 2.5f, "subtract");
  multiplyVectorInPlace(out, v, Vector3{2, 0, -2});
  expectVector(v, 1, 0, -5, "multiply");
  expectVector(out, 1, 0, -5, "multiply");
}

// Arithmetic on colours is not limited to 0..1: adding the blues 0.6 and 0.5 gives 1.1. Only
// clampColour at the end brings values back into range.
TEST(ColourHelpers, ComponentOperations) {
  const Color4 a{0.2f, 0.4f, 0.6f, 0.5f};
  const Color4 b{0.1f, 0.3f, 0.5f, 0.25f};
  Color4 o{};
  expectColour(addColor4(o, a, b), 0.3f, 0.7f, 1.1f, 0.75f, "add");
  expectColour(subtractColor4(o, a, b), 0.1f, 0.1f, 0.1f, 0.25f, "subtract");
  expectColour(multiplyColor4(o, a, b), 0.02f, 0.12f, 0.3f, 0.125f, "multiply");
  expectColour(addScalarColor4(o, a, 1), 1.2f, 1.4f, 1.6f, 1.5f, "add scalar");
  expectColour(addScalarColor4(o, 1, a), 1.2f, 1.4f, 1.6f, 1.5f, "scalar add");
  expectColour(subtractScalarColor4(o, a, 0.1f), 0.1f, 0.3f, 0.5f, 0.4f, "subtract scalar");
  expectColour(subtractScalarColor4(o, 1, a), 0.8f, 0.6f, 0.4f, 0.5f, "scalar subtract");
  expectColour(scaleColor4(o, a, 2), 0.4f, 0.8f, 1.2f, 1.0f, "scale");
  expectColour(scaleColor4Left(o, 2, a), 0.4f, 0.8f, 1.2f, 1.0f, "scale left");
  expectColour(divideColor4(o, a, 4), 0.05f, 0.1f, 0.15f, 0.125f, "divide");
  expectColour(divideScalarByColor4(o, 1, Color4{2, 4, 0.5f, 1}), 0.5f, 0.25f, 2, 1, "scalar divide");
  // Weighted: rgb premultiplied by alpha, alpha 1.
  expectColour(addWeightedColor4(o, a, b), 0.125f, 0.275f, 0.425f, 1, "add weighted");
  // Each colour is scaled by its own alpha first: for red, 0.2 * 0.5 - 0.1 * 0.25 = 0.075.
  expectColour(subtractWeightedColor4(o, a, b), 0.075f, 0.125f, 0.175f, 1, "subtract weighted");
  // Only the colour is weighted, not the scalar: 0.2 * 0.5 + 1 = 1.1.
  expectColour(weightedPlusScalar(o, a, 1), 1.1f, 1.2f, 1.3f, 1, "weighted plus");
  expectColour(weightedPlusScalar(o, 1, a), 1.1f, 1.2f, 1.3f, 1, "plus weighted");
  expectColour(weightedMinusScalar(o, a, 0.1f), 0.0f, 0.1f, 0.2f, 1, "weighted minus");
  expectColour(weightedMinusScalar(o, 1, a), 0.9f, 0.8f, 0.7f, 1, "minus weighted");
  expectColour(scaleAlpha(o, a, 0.5f), 0.2f, 0.4f, 0.6f, 0.25f, "scale alpha");
  expectColour(scaleAlpha(o, 0.5f, a), 0.2f, 0.4f, 0.6f, 0.25f, "alpha scale");
  expectColour(divideAlpha(o, a, 0.5f), 0.2f, 0.4f, 0.6f, 1.0f, "divide alpha");

  Color4 c{1.5f, -0.2f, 0.3f, 2};
  clampColour(c);
  expectColour(c, 1, 0, 0.3f, 1, "clamp");
}

// A packed colour holds alpha in the top byte, then red, green and blue. Each component is
// multiplied by 255, limited to 0..255 and cut to an integer; without the limit, a green of 382
// would spill into the red byte.
TEST(ColourHelpers, PackTruncatesAndClampsEachByte) {
  struct Case {
    float r, g, b, a;
    uint32_t packed;
  } cases[] = {
      {1, 0, 0, 1, 0xFFFF0000u},
      {0.5f, 0.5f, 0.5f, 0.5f, 0x7F7F7F7Fu},  // 127.5 truncates to 127
      {1, 1, 1, 1, 0xFFFFFFFFu},
      {0.999f, 0, 0.004f, 0, 0x00FE0001u},  // 254.745 and 1.02
      {0, 1.5f, 0, 0, 0x0000FF00u},         // 382 stays in the green byte
      {0, 0, -0.2f, 0, 0x00000000u},        // -51 is 0, no high bits set
      {0, 0, 0, 2, 0xFF000000u},            // 510 is 255
      {0.2f, 0.4f, 1e30f, -1e30f, 0x003366FFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packColour(c.r, c.g, c.b, c.a), c.packed) << c.r << " " << c.g << " " << c.b << " " << c.a;
    // Both entry points have to agree, since callers may use either for the same colour.
    EXPECT_EQ(colourToArgb(Color4{c.r, c.g, c.b, c.a}), c.packed);
  }
  // Converting NaN to an integer has no defined result in C++, so it needs handling of its own
  // before the cast.
  EXPECT_EQ(packColour(1, 1, std::numeric_limits<float>::quiet_NaN(), 1), 0xFFFFFF00u) << "NaN gives 0";
}

TEST(ScalarHelpers, NearEqualityLevelsAndCurves) {
  EXPECT_TRUE(floatsNearlyEqual(1.0f, 1.0f));
  // This is the next float after 1, and it already counts as different, so the tolerance is very
  // narrow.
  EXPECT_FALSE(floatsNearlyEqual(1.0f, 1.0f + 1.1920929e-7f));
  EXPECT_TRUE(floatsNearlyEqual(0.0f, 1e-8f));

  // Level 1 gives the first value and each further level adds the second: level 3 is 2 + 2 * 0.5 =
  // 3.
  const LevelPair range{2.0f, 0.5f};
  EXPECT_FLOAT_EQ(valueAtLevel(range, 1), 2.0f);
  EXPECT_FLOAT_EQ(valueAtLevel(range, 3), 3.0f);
  // Level 0 wraps: 2 + 4294967295 * 0.5, rounded to float.
  EXPECT_FLOAT_EQ(valueAtLevel(range, 0), 2147483648.0f);
  // Level 0 wraps here as well, but a step of zero makes the huge factor harmless.
  EXPECT_FLOAT_EQ(valueAtLevel(LevelPair{7, 0}, 0), 7.0f);

  // A bias of 0.5 leaves the input as it is, and an input of 0.5 returns the bias itself.
  EXPECT_FLOAT_EQ(biasCurve(0.3f, 0.5f), 0.3f);
  EXPECT_FLOAT_EQ(biasCurve(0.5f, 0.25f), 0.25f);
  EXPECT_DOUBLE_EQ(biasCurve(0.5, 0.25), 0.25);
  // The gain curve is symmetric about the middle: inputs 0.25 and 0.75 give 0.125 and 0.875, which
  // add up to 1.
  EXPECT_FLOAT_EQ(gainCurve(0.25f, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(gainCurve(0.75f, 0.25f), 0.875f);
  EXPECT_DOUBLE_EQ(gainCurve(0.75, 0.25), 0.875);
  EXPECT_FLOAT_EQ(rationalCurve(0.5f, 0.25f), 0.8f);
}

TEST(BoxHelpers, CentreContainmentAndCorners) {
  const BoundingBox box{{0, 0, 0}, {10, 10, 10}};
  Vector3 centre{};
  expectVector(boxCenter(BoundingBox{{-2, 0, 4}, {6, 1, 8}}, centre), 2, 0.5f, 6);

  // A point counts as inside only strictly between min + margin and max - margin on all three
  // axes. With a margin of -2 the limits become -2 and 12, so a z of 11 passes.
  struct Case {
    Vector3 p;
    float margin;
    bool inside;
  } cases[] = {
      {{5, 5, 5}, 1, true},      {{1, 5, 5}, 1, false},  // exactly at min + margin
      {{1.001f, 5, 5}, 1, true}, {{5, 9, 5}, 1, false},  // exactly at max - margin
      {{5, 5, 8.99f}, 1, true},  {{0, 5, 5}, 0, false},  // on a face
      {{5, 5, 11}, -2, true},                            // a negative margin widens the box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(boxContainsPointInset(box, c.p, c.margin), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  }

  CornerBox corners{};
  // The corners are in no regular order. They span 1 to 5, 2 to 8 and 3 to 4, which puts the
  // centre at (3, 5, 3.5).
  const Vector3 points[8] = {{5, 2, 3}, {1, 8, 4}, {1, 2, 3}, {5, 8, 4}, {1, 2, 4}, {5, 2, 4}, {1, 8, 3}, {5, 8, 3}};
  for (int i = 0; i < 8; ++i) corners.corners[i] = points[i];
  // A wrong centre is set first, to show that it is overwritten and not used in the sum.
  corners.centre = Vector3{99, 99, 99};
  computeCornerCentre(corners);
  expectVector(corners.centre, 3, 5, 3.5f);
}

TEST(BoxHelpers, TransformedExtentsAreTheTightBox) {
  // Rotate 90 degrees about y, scale 2, move by (10, 0, 5): x takes 2z, z takes -2x.
  const Matrix m = scaledRotationY(90, 2, Vector3{10, 0, 5});
  Vector3 lo{}, hi{};
  transformBoxExtents(Vector3{-1, -2, -3}, Vector3{1, 2, 3}, m, lo, hi);
  // x runs from 10 + 2 * -3 = 4 to 16, and z from 5 - 2 * 1 = 3 to 7. The sign change swaps which
  // input corner gives the minimum, so min and max cannot simply be transformed one by one.
  expectVector(lo, 4, -4, 3, "min");
  expectVector(hi, 16, 4, 7, "max");

  // 45 degrees: the unit cube's shadow on x and z widens to sqrt(2).
  Vector3 mn{-1, -1, -1}, mx{1, 1, 1};
  // Here the same variables are input and output, so the function must finish reading the box
  // before it writes.
  transformBoxExtents(mn, mx, scaledRotationY(45, 1, Vector3{0, 0, 0}), mn, mx);  // outputs over inputs
  expectVector(mn, -1.4142135f, -1, -1.4142135f, "min 45");
  expectVector(mx, 1.4142135f, 1, 1.4142135f, "max 45");

  // Every corner carried through the matrix lies inside the result.
  const Matrix skew = scaledRotationY(30, 1.5f, Vector3{1, 2, 3});
  transformBoxExtents(Vector3{-1, 0, 2}, Vector3{3, 1, 5}, skew, lo, hi);
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the counter choose low or high on x, y and z: corner 5 is (3, 0, 5).
    const Vector3 p{corner & 1 ? 3.0f : -1.0f, corner & 2 ? 1.0f : 0.0f, corner & 4 ? 5.0f : 2.0f};
    const Vector3 q = transformPoint(p, skew);
    EXPECT_GE(q.x, lo.x - 1e-5f);
    EXPECT_LE(q.x, hi.x + 1e-5f);
    EXPECT_GE(q.z, lo.z - 1e-5f);
    EXPECT_LE(q.z, hi.z + 1e-5f);
  }
}

// Both inverses rely on the matrix being a rotation, at most with one uniform scale and a
// translation. The scaled form divides by the squared scale, the rigid one only transposes.
TEST(MatrixHelpers, RigidInverses) {
  Matrix m = scaledRotationY(90, 2, Vector3{10, 0, 5});
  m.m[0][3] = 0.25f;  // the fourth column is copied, whatever it holds
  Matrix inverse{};
  invertScaledRigidMatrix(inverse, m);
  // Transpose over the squared scale 4: rows (0 0 .5), (0 .5 0), (-.5 0 0);
  // translation -(10 row0 + 5 row2) = (2.5, 0, -5).
  const float expected[4][4] = {{0, 0, 0.5f, 0.25f}, {0, 0.5f, 0, 0}, {-0.5f, 0, 0, 0}, {2.5f, 0, -5, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(inverse.m[i][j], expected[i][j], 1e-6f) << i << "," << j;
  }
  // The original matrix carries (1, 0, 0) to (10, 0, 3), so the inverse has to bring it back.
  expectVector(transformPoint(Vector3{10, 0, 3}, inverse), 1, 0, 0, "back to the start");

  // Round trips through an arbitrary scaled rotation, also with out over in.
  Matrix r = scaledRotationY(37, 0.75f, Vector3{-3, 4, 8});
  const Vector3 p{1.5f, -2, 7};
  const Vector3 q = transformPoint(p, r);
  // Input and output are the same matrix, so elements still needed must be kept before they are
  // overwritten.
  invertScaledRigidMatrix(r, r);
  const Vector3 back = transformPoint(q, r);
  expectVector(back, p.x, p.y, p.z, "scaled round trip");

  Matrix rigid = scaledRotationY(90, 1, Vector3{10, 0, 5});
  invertRigidMatrixInPlace(rigid);
  // The last row is the moved origin: -(10 * row 0 + 5 * row 2) = (5, 0, -10).
  const float rigidExpected[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {5, 0, -10, 1}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(rigid.m[i][j], rigidExpected[i][j], 1e-6f) << i << "," << j;
  }
  const Matrix identity = identityMatrix();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(identity.m[i][j], i == j ? 1.0f : 0.0f);
  }
}

TEST(ShapeTests, PushOutOfVerticalCylinder) {
  const Vector3 centre{0, 100, 0};  // the height of the centre plays no part
  // The point is 5 from the axis in the horizontal plane. Dividing by that gives the normal (0.6,
  // 0, 0.8), and the radius 10 puts the point at (6, 7, 8) with its height kept.
  Vector3 point{3, 7, 4}, normal{9, 9, 9};
  EXPECT_TRUE(pushOutOfVerticalCylinder(centre, point, 10, normal));
  expectVector(normal, 0.6f, 0, 0.8f, "normal");
  expectVector(point, 6, 7, 8, "pushed onto the circle");

  // Too close to the axis there is no usable direction to push in, and a point exactly on the
  // circle is not inside. On a miss both point and normal keep what they held.
  struct Case {
    const char* what;
    Vector3 point;
  } misses[] = {
      {"on the axis", {0.00005f, 3, 0}},
      {"on the circle", {6, 0, 8}},
      {"outside", {30, 0, 0}},
  };
  for (const Case& c : misses) {
    Vector3 p = c.point, n{9, 9, 9};
    EXPECT_FALSE(pushOutOfVerticalCylinder(centre, p, 10, n)) << c.what;
    expectVector(p, c.point.x, c.point.y, c.point.z, c.what);
    expectVector(n, 9, 9, 9, c.what);
  }
}

// The direction's length is the length of the segment. From above, the sphere is entered after (3
// - 1) / 4 = 0.5 of it; the row that stops short only gets to x = -3. A line that merely touches
// the sphere is a miss.
TEST(ShapeTests, SegmentAgainstSphere) {
  struct Case {
    const char* what;
    Vector3 start, direction;
    bool hit;
    Vector3 point, normal;
  } cases[] = {
      {"through the middle", {-5, 0, 0}, {10, 0, 0}, true, {-1, 0, 0}, {-1, 0, 0}},
      {"from above", {0, 3, 0}, {0, -4, 0}, true, {0, 1, 0}, {0, 1, 0}},
      // Starting inside: the entry point 0.375 of the direction behind the start.
      {"inside, entry close behind", {0.5f, 0, 0}, {4, 0, 0}, true, {-1, 0, 0}, {-1, 0, 0}},
      {"inside, entry too far behind", {0.5f, 0, 0}, {1, 0, 0}, false, {0, 0, 0}, {0, 1, 0}},
      {"grazing", {-5, 1, 0}, {10, 0, 0}, false, {0, 0, 0}, {0, 1, 0}},
      {"stops short", {-5, 0, 0}, {2, 0, 0}, false, {0, 0, 0}, {0, 1, 0}},
      {"points away", {5, 0, 0}, {10, 0, 0}, false, {0, 0, 0}, {0, 1, 0}},
      {"no direction", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    // The odd start values show that a miss also writes its outputs: a zero point and an upward
    // normal, unlike the cylinder test, which leaves them alone.
    Vector3 hit{7, 7, 7}, normal{7, 7, 7};
    EXPECT_EQ(intersectSegmentSphere(c.start, c.direction, Vector3{0, 0, 0}, 1, hit, normal), c.hit) << c.what;
    expectVector(hit, c.point.x, c.point.y, c.point.z, c.what);
    expectVector(normal, c.normal.x, c.normal.y, c.normal.z, c.what);
  }
  // Off-centre sphere: the normal is normalised.
  Vector3 hit{}, normal{};
  // The line passes 1 beside the centre of a sphere of radius 2, so it enters at z = 5 - sqrt(3),
  // about 3.27. A z below 5 shows that the near crossing was returned.
  ASSERT_TRUE(intersectSegmentSphere(Vector3{0, 0, 0}, Vector3{0, 0, 10}, Vector3{1, 0, 5}, 2, hit, normal));
  EXPECT_NEAR(vectorLength(normal), 1.0f, 1e-6f);
  EXPECT_NEAR(pointDistance(hit, Vector3{1, 0, 5}), 2.0f, 1e-5f);
  EXPECT_LT(hit.z, 5.0f);
}

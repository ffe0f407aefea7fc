// The point and row operations: transforms, texture coordinates, arcs,
// subdivisions, reversal, resampling, Bezier points, arc lengths and the
// ellipse perimeter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/mesh/curve_points.h"
#include "geometry/mesh/point_transforms.h"
#include "geometry/mesh/row_order.h"
#include "geometry/mesh/tex_coords.h"

namespace {

using core::Color4;
using core::Vector3;
using platform::d3dx::Matrix;

// Checks the point and row helpers on small inputs whose results can be worked out by hand, with
// expectPoint comparing positions and directions. A tolerance of 0 asks for exact equality, under
// which -0 equals 0, and other tolerances allow for rounding of sines, divisions and
// interpolation. The helpers write into the caller's arrays, so several tests put 99 behind the
// last entry to catch a write too far. Many of the counts are last indices, so an array holds one
// entry more than the number passed.
void expectPoint(const Vector3& p, float x, float y, float z, float tolerance = 0.0f) {
  if (tolerance == 0.0f) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
  } else {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
  }
}

// Scale by 2, translate by (10, 20, 30), and a w of 2 for every point.
Matrix scaleMoveAndHalve() {
  Matrix m;
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 2.0f;
  // Points are row vectors here, so the translation sits in the fourth row. The fourth column must
  // be zero above m[3][3], or w would depend on the point.
  m.m[3][0] = 10.0f;
  m.m[3][1] = 20.0f;
  m.m[3][2] = 30.0f;
  m.m[3][3] = 2.0f;
  return m;
}

TEST(Transforms, PointsDivideByWAndDirectionsIgnoreTheTranslation) {
  const Matrix m = scaleMoveAndHalve();
  Vector3 points[2] = {{1, 2, 3}, {-1, 0, 4}};
  // The 1 is the last index, so both points are transformed in place.
  geometry::transformPoints(points, 1, m);
  expectPoint(points[0], 6, 12, 18);  // (2 + 10, 4 + 20, 6 + 30) / 2
  expectPoint(points[1], 4, 10, 19);
  Vector3 directions[2] = {{0, 3, 0}, {1, 1, 0}};
  geometry::transformNormals(directions, 1, m);
  expectPoint(directions[0], 0, 6, 0);  // not renormalised
  // The length grows with the scale of 2, and the w of 2 does not divide a direction.
  expectPoint(directions[1], 2, 2, 0);

  Vector3 one{1, 1, 1}, dir{0, 0, 1};
  geometry::transformPoint(one, m);
  geometry::transformNormal(dir, m);
  expectPoint(one, 6, 11, 16);
  expectPoint(dir, 0, 0, 2);
}

TEST(Transforms, AFrameFromAxesMapsLocalCoordinatesOntoItsAxes) {
  // A frame turned a quarter about y and lifted: local x runs along -z.
  Matrix m;
  // The y axis has length 2 and keeps it. The point (1, 1, 1) becomes (3, 4, 5) + (0, 0, -1) + (0,
  // 2, 0) + (1, 0, 0) = (4, 6, 4).
  geometry::matrixFromAxes(m, {0, 0, -1}, {0, 2, 0}, {1, 0, 0}, {3, 4, 5});
  Vector3 p{1, 1, 1}, d{1, 0, 0};
  geometry::transformPoint(p, m);   // origin + x + y + z
  geometry::transformNormal(d, m);  // the x axis alone
  expectPoint(p, 4, 6, 4);
  expectPoint(d, 0, 0, -1);
  EXPECT_EQ(m.m[3][3], 1.0f);
  EXPECT_EQ(m.m[0][3], 0.0f);
}

TEST(Transforms, ARowMovesItsPointsAndNormalsAndSkipsAbsentOnes) {
  Matrix m;
  platform::d3dx::matrixRotationY(&m, 1.5707964f);  // +x turns to -z
  // Set after the rotation call, which writes the whole matrix and would otherwise remove the
  // translation.
  m.m[3][0] = 5.0f;
  Vector3 points[2] = {{1, 0, 0}, {0, 1, 0}}, normals[2] = {{1, 0, 0}, {0, 0, 1}};
  geometry::PointRow row{1, points, normals, nullptr, nullptr, nullptr, nullptr};
  geometry::transformRow(row, m);
  expectPoint(points[0], 5, 0, -1, 1e-6f);
  expectPoint(points[1], 5, 1, 0, 1e-6f);
  expectPoint(normals[0], 0, 0, -1, 1e-6f);
  expectPoint(normals[1], 1, 0, 0, 1e-6f);
  // With no normals the second call moves the points alone. (5, 0, -1) turns to (-1, 0, -5) and
  // shifts to (4, 0, -5), while the array detached from the row keeps its values.
  row.normals = nullptr;
  geometry::transformRow(row, m);
  expectPoint(points[0], 4, 0, -5, 1e-6f);
  expectPoint(normals[0], 0, 0, -1, 1e-6f);
}

TEST(TexCoords, RowPlanarAndAffineWriteOnlyUAndV) {
  Vector3 points[2] = {{2, 4, 9}, {-1, 0.5f, 9}};
  geometry::TexCoord3 t0[2] = {{0, 0, 7}, {0, 0, 7}}, t1[2] = {{0, 0, 8}, {0, 0, 8}};
  geometry::PointRow row{1, points, nullptr, nullptr, t0, t1, nullptr};
  // The numbers are scale and offset pairs for u and v of the first set, then of the second. For
  // the point (2, 4) the first set gets 0.5 x 2 + 1 = 2 and 2 x 4 - 1 = 7.
  geometry::rowTexCoords(row, 0.5f, 1, 2, -1, 3, 0, -1, 4);
  EXPECT_EQ(t0[0].u, 2.0f);
  EXPECT_EQ(t0[0].v, 7.0f);
  EXPECT_EQ(t1[1].u, -3.0f);
  EXPECT_EQ(t1[1].v, 3.5f);
  EXPECT_EQ(t0[1].w, 7.0f);
  row.texCoords1 = nullptr;  // skipped
  geometry::rowTexCoords(row, 1, 0, 1, 0, 9, 9, 9, 9);
  EXPECT_EQ(t0[0].u, 2.0f);
  // Still 3 x 2 + 0 from the first call, since the detached set is not written.
  EXPECT_EQ(t1[0].u, 6.0f);

  geometry::TexCoord3 out[2] = {{0, 0, 5}, {0, 0, 5}};
  // The two lengths are divisors and v runs against y: 2 / 4 = 0.5 and -4 / 2 = -2.
  geometry::planarTexCoords(points, out, 1, 4.0f, 2.0f);
  EXPECT_EQ(out[0].u, 0.5f);
  EXPECT_EQ(out[0].v, -2.0f);
  EXPECT_EQ(out[1].v, -0.25f);
  EXPECT_EQ(out[1].w, 5.0f);
  // Scale and offset for u, then for v: 2 x 2 + 1 = 5 and -4 + 3 = -1.
  geometry::affineTexCoords(points, out, 1, 2, 1, -1, 3);
  EXPECT_EQ(out[0].u, 5.0f);
  EXPECT_EQ(out[0].v, -1.0f);
  EXPECT_EQ(out[1].u, -1.0f);
}

TEST(Subdivide, CountsEndsAndTheExactLastPoint) {
  struct Case {
    uint32_t n;
    Vector3 a, b;
  } cases[] = {
      {3, {0, 0, 0}, {1, 1, 1}}, {1, {-2, 5, 0.1f}, {3, -5, 0.7f}}, {7, {0.1f, 0.2f, 0.3f}, {9.7f, -3.3f, 1.1f}}};
  for (const Case& c : cases) {
    // n segments need n + 1 points, and the extra entry must keep its 99.
    std::vector<Vector3> out(c.n + 2, Vector3{99, 99, 99});
    geometry::subdivideSegment(c.a, c.b, c.n, out.data());
    expectPoint(out[0], c.a.x, c.a.y, c.a.z);
    // Compared exactly, because a + (b - a) x 1 can round away from b and leave a gap to whatever
    // starts there.
    expectPoint(out[c.n], c.b.x, c.b.y, c.b.z);
    expectPoint(out[c.n + 1], 99, 99, 99);
    for (uint32_t i = 0; i < c.n; ++i) {
      const float t = float(i) / float(c.n);
      expectPoint(out[i], c.a.x + (c.b.x - c.a.x) * t, c.a.y + (c.b.y - c.a.y) * t, c.a.z + (c.b.z - c.a.z) * t, 2e-6f);
    }
  }
  Vector3 one[2] = {{99, 99, 99}, {99, 99, 99}};
  // With no segments there is no step to divide by; the one point written is the end, not the
  // start.
  geometry::subdivideSegment({1, 2, 3}, {4, 5, 6}, 0, one);
  expectPoint(one[0], 4, 5, 6);
  expectPoint(one[1], 99, 99, 99);

  Color4 colours[5];
  // All four channels are interpolated alike: b at the third of four steps is 0.2 + 0.4 x 0.75 =
  // 0.5.
  geometry::subdivideSegment4({0, 1, 0.2f, 1}, {1, 0, 0.6f, 0.5f}, 4, colours);
  EXPECT_FLOAT_EQ(colours[1].r, 0.25f);
  EXPECT_FLOAT_EQ(colours[2].g, 0.5f);
  EXPECT_FLOAT_EQ(colours[3].b, 0.5f);
  EXPECT_EQ(colours[4].a, 0.5f);
  EXPECT_EQ(colours[4].b, 0.6f);
  Color4 single{9, 9, 9, 9};
  geometry::subdivideSegment4({0, 0, 0, 0}, {1, 2, 3, 4}, 0, &single);
  EXPECT_EQ(single.b, 3.0f);
}

TEST(Arcs, PointsAlongTheirPlanesAndNoNaNForOneSegment) {
  const float halfPi = 1.5707964f;
  Vector3 out[6];
  out[5] = {99, 99, 99};
  // The angle is measured from +z towards +y, so 0 gives (0, 0, 2) and a quarter turn (0, 2, 0).
  geometry::arcPointsYZ(0.0f, halfPi, {0, 0, 0}, 2.0f, 1.0f, 4, out);
  expectPoint(out[0], 0, 0, 2);
  expectPoint(out[4], 0, 2, 0, 1e-6f);
  expectPoint(out[2], 0, std::sqrt(2.0f), std::sqrt(2.0f), 1e-6f);
  expectPoint(out[5], 99, 99, 99);

  geometry::arcPointsXY(0.0f, 3.1415927f, {1, 2, 3}, 1.0f, 0.5f, 2, out);
  expectPoint(out[0], 2, 2, 3);
  expectPoint(out[1], 1, 2.5f, 3, 1e-6f);  // the y scale flattens the arc
  expectPoint(out[2], 0, 2, 3, 1e-6f);

  Vector3 normals[3];
  // The y of 7 in the direction plays no part: x and z alone point the arc outwards, giving 2 x
  // 0.6 = 1.2 and 2 x 0.8 = 1.6. The normals point back to the centre.
  geometry::arcPointsAlongDirection(0.0f, halfPi, {0, 1, 0}, 2.0f, {0.6f, 7.0f, 0.8f}, 2, out, normals);
  expectPoint(out[0], 1.2f, 1, 1.6f, 1e-6f);
  expectPoint(out[2], 0, 3, 0, 1e-6f);
  expectPoint(normals[0], -0.6f, 0, -0.8f, 1e-6f);
  expectPoint(normals[2], 0, -1, 0, 1e-6f);
  for (const Vector3& n : normals) EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-6f);

  // One segment of no count: the point at the start angle, nothing else written.
  out[1] = {99, 99, 99};
  // A count of zero keeps the start angle, unlike subdivideSegment, which keeps its end.
  geometry::arcPointsYZ(halfPi, halfPi, {0, 0, 0}, 1.0f, 1.0f, 0, out);
  expectPoint(out[0], 0, 1, 0, 1e-6f);
  expectPoint(out[1], 99, 99, 99);
  geometry::arcPointsAlongDirection(0.0f, 1.0f, {0, 0, 0}, 1.0f, {1, 0, 0}, 0, out, normals);
  expectPoint(out[0], 1, 0, 0);
  expectPoint(normals[0], -1, -0.0f, -0.0f);
}

TEST(ReversePoints, TheMiddleStaysAndARowReversesItsNormalsToo) {
  // n is the last index. With n = 4 there are five entries and entry 2 stays in place; with n = 5
  // all six change places.
  struct Case {
    uint32_t n;
    std::vector<float> expected;
  } cases[] = {{0, {0}}, {1, {1, 0}}, {4, {4, 3, 2, 1, 0}}, {5, {5, 4, 3, 2, 1, 0}}};
  for (const Case& c : cases) {
    Vector3 p[6];
    for (int i = 0; i < 6; ++i) p[i] = {float(i), 0, 0};
    geometry::reversePoints(p, c.n);
    for (uint32_t i = 0; i <= c.n; ++i) EXPECT_EQ(p[i].x, c.expected[i]) << "n " << c.n << " entry " << i;
    // For n = 5 the array has no entry behind the row to look at.
    if (c.n < 5) {
      EXPECT_EQ(p[c.n + 1].x, float(c.n + 1));
    }
  }
  Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, normals[3] = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
  geometry::PointRow row{2, points, normals, nullptr, nullptr, nullptr, nullptr};
  geometry::reverseRow(row);
  EXPECT_EQ(points[0].x, 2.0f);
  EXPECT_EQ(normals[0].y, 3.0f);
  // Reversing again without normals restores the points and leaves the normals in their reversed
  // order.
  row.normals = nullptr;
  geometry::reverseRow(row);
  EXPECT_EQ(points[0].x, 0.0f);
  EXPECT_EQ(normals[0].y, 3.0f);
}

TEST(ResampleRow, SpreadsEntriesWithTheBiasBelowAQuarter) {
  struct Case {
    uint32_t last, m;
    std::vector<int> sources;
  } cases[] = {
      {1, 3, {0, 0, 1, 1}}, {2, 3, {0, 0, 1, 2}},  // 1 x 0.75 + 0.2499 stays below 1
      {2, 2, {0, 1, 2}},    {0, 2, {0, 0, 0}},    {3, 8, {0, 0, 1, 1, 2, 2, 2, 3, 3}},
  };
  // Entry i comes from the whole part of i x (last + 1) / (m + 1) + 0.2499. From last 3 to m 8 the
  // step is 4 / 9: entry 2 gives 1.14, so source 1, and entry 6 gives 2.92, so source 2.
  for (const Case& c : cases) {
    geometry::PointRowBuffer buffer;
    // Every array stores its own index, so an attribute resampled differently from the points
    // would show.
    for (uint32_t i = 0; i <= c.last; ++i) {
      buffer.points[i] = {float(i), 0, 0};
      buffer.normals[i] = {0, float(i), 0};
      buffer.texCoords0[i] = {float(i), 0, 0};
      buffer.texCoords1[i] = {0, float(i), 0};
      buffer.colours[i] = {0, 0, 0, float(i)};
    }
    buffer.tangent = {7, 7, 7};
    geometry::PointRow row = buffer.row(c.last, true);
    geometry::resampleRow(row, c.m);
    // The row keeps its old last index although m + 1 entries are now filled, so a caller has to
    // take a new row with m. The single tangent is not resampled.
    EXPECT_EQ(row.last, c.last);
    EXPECT_EQ(buffer.tangent.x, 7.0f);
    for (uint32_t i = 0; i <= c.m; ++i) {
      const float s = float(c.sources[i]);
      EXPECT_EQ(buffer.points[i].x, s) << c.last << " to " << c.m << " entry " << i;
      EXPECT_EQ(buffer.normals[i].y, s);
      EXPECT_EQ(buffer.texCoords0[i].u, s);
      EXPECT_EQ(buffer.texCoords1[i].v, s);
      EXPECT_EQ(buffer.colours[i].a, s);
    }
  }
}

TEST(Curves, BezierArcLengthAndEllipsePerimeter) {
  Vector3 out;
  // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so y is 3/8 + 3/8 = 0.75 and z is 2/8. The
  // returned pointer is the output argument.
  EXPECT_EQ(geometry::bezierPoint(&out, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 2}, 0.5f), &out);
  expectPoint(out, 0.5f, 0.75f, 0.25f);
  geometry::bezierPoint(&out, {3, 4, 5}, {0, 1, 0}, {1, 1, 0}, {1, 0, 2}, 0.0f);
  expectPoint(out, 3, 4, 5);
  geometry::bezierPoint(&out, {3, 4, 5}, {0, 1, 0}, {1, 1, 0}, {1, 0, 2}, 1.0f);
  expectPoint(out, 1, 0, 2);

  Vector3 line[3] = {{0, 0, 9}, {3, 4, 9}, {3, 10, 9}};
  // This argument is the number of points, not the last index. Lengths are measured in x and y,
  // here 5 and 6, and z is overwritten with the share of the total, so the 9s are lost.
  EXPECT_TRUE(geometry::arcLengthParameters(3, line));
  EXPECT_EQ(line[0].z, 0.0f);
  EXPECT_FLOAT_EQ(line[1].z, 5.0f / 11.0f);
  EXPECT_EQ(line[2].z, 1.0f);
  Vector3 still[2] = {{1, 1, 5}, {1, 1, 5}};
  EXPECT_TRUE(geometry::arcLengthParameters(2, still));
  EXPECT_EQ(still[1].z, 0.0f) << "no length: no division by zero";

  // Equal arguments of 1 give the circle's 2 pi, so both arguments are half axes.
  EXPECT_NEAR(geometry::ellipsePerimeter(1.0f, 1.0f), 6.2831853f, 1e-5f);
  EXPECT_NEAR(geometry::ellipsePerimeter(2.0f, 1.0f), 9.6884482f, 1e-5f);
}

}  // namespace

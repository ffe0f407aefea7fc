// The solid angle of a polygon, in units of pi, seen from 0.01 below a
// point: against closed forms, the vertex limit, order, counts of none,
// and degenerate vertices that must not turn into NaN.
#include "geometry/mesh/solid_angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using core::Vector3;
using geometry::polygonSolidAngle;

const double kPi = 3.14159265358979323846;

// A 2a x 2b rectangle centred at distance d straight above the eye, in sr.
double rectangleSolidAngle(double a, double b, double d) {
  return 4.0 * std::asin(a * b / std::sqrt((a * a + d * d) * (b * b + d * d)));
}

std::vector<Vector3> square(const Vector3& eye, float half, float height) {
  return {{eye.x - half, eye.y + height, eye.z - half},
          {eye.x - half, eye.y + height, eye.z + half},
          {eye.x + half, eye.y + height, eye.z + half},
          {eye.x + half, eye.y + height, eye.z - half}};
}

std::vector<Vector3> regularPolygon(int count, float radius, float height) {
  std::vector<Vector3> out;
  for (int k = 0; k < count; ++k) {
    const double a = 2.0 * kPi * k / count;
    out.push_back({float(radius * std::cos(a)), height, float(radius * std::sin(a))});
  }
  return out;
}

TEST(PolygonSolidAngle, MatchesTheClosedFormsFromJustBelowThePoint) {
  struct Case {
    Vector3 eye;
    float half, height;
  } cases[] = {{{0, 0, 0}, 1.0f, 1.0f}, {{4, -2, 7}, 1.0f, 1.0f}, {{0, 0, 0}, 3.0f, 0.5f}, {{0, 1, 0}, 0.2f, 6.0f}};
  for (const Case& c : cases) {
    const std::vector<Vector3> poly = square(c.eye, c.half, c.height);
    const double expected = rectangleSolidAngle(c.half, c.half, c.height + 0.01) / kPi;
    EXPECT_NEAR(polygonSolidAngle(c.eye, 4, poly.data()), expected, 2e-5) << c.half << " " << c.height;
    const std::vector<Vector3> reversed(poly.rbegin(), poly.rend());
    EXPECT_NEAR(polygonSolidAngle(c.eye, 4, reversed.data()), expected, 2e-5) << "either order";
  }
  // The unit square 1 above: 2/3 from the point itself, about 0.6594 from 0.01 below.
  EXPECT_NEAR(polygonSolidAngle({0, 0, 0}, 4, square({0, 0, 0}, 1, 1).data()), 0.6594f, 1e-4f);
}

TEST(PolygonSolidAngle, APolygonInThePointsOwnPlaneCoversNearlyTheUpperHalf) {
  const std::vector<Vector3> poly = regularPolygon(16, 100.0f, 0.0f);
  EXPECT_NEAR(polygonSolidAngle({0, 0, 0}, 16, poly.data()), 1.9998f, 1e-4f);
}

TEST(PolygonSolidAngle, UsesAtMostSixteenVertices) {
  std::vector<Vector3> poly = regularPolygon(16, 3.0f, 2.0f);
  const float sixteen = polygonSolidAngle({0, 0, 0}, 16, poly.data());
  for (int k = 0; k < 4; ++k) poly.push_back({1000.0f, -50.0f, 1000.0f * k});
  EXPECT_EQ(polygonSolidAngle({0, 0, 0}, 20, poly.data()), sixteen);
  EXPECT_NE(polygonSolidAngle({0, 0, 0}, 15, poly.data()), sixteen);
}

TEST(PolygonSolidAngle, NoVerticesGiveTwoMinusTheCount) {
  const Vector3 unused{0, 0, 0};
  EXPECT_EQ(polygonSolidAngle({0, 0, 0}, 0, &unused), 2.0f);
  EXPECT_EQ(polygonSolidAngle({0, 0, 0}, -3, &unused), 5.0f);
}

TEST(PolygonSolidAngle, StraightCornersAndDegenerateVerticesStayFinite) {
  const Vector3 eye{0, 0, 0};
  const std::vector<Vector3> base = square(eye, 1.0f, 1.0f);
  const float plain = polygonSolidAngle(eye, 4, base.data());

  // A vertex half way along an edge: a straight corner whose dot product
  // may round above 1.
  std::vector<Vector3> straight = base;
  straight.insert(straight.begin() + 1, Vector3{-1.0f, 1.0f, 0.0f});
  EXPECT_NEAR(polygonSolidAngle(eye, 5, straight.data()), plain, 1e-5f);

  // A repeated vertex, and one on the shifted eye: no direction of their own.
  std::vector<Vector3> repeated = base;
  repeated.insert(repeated.begin() + 2, base[2]);
  EXPECT_NEAR(polygonSolidAngle(eye, 5, repeated.data()), plain, 1e-6f);
  std::vector<Vector3> repeatedAtTheEnd = base;
  repeatedAtTheEnd.push_back(base[0]);
  EXPECT_NEAR(polygonSolidAngle(eye, 5, repeatedAtTheEnd.data()), plain, 1e-6f);
  std::vector<Vector3> onTheEye = base;
  onTheEye.insert(onTheEye.begin(), Vector3{0.0f, -0.01f, 0.0f});
  EXPECT_TRUE(std::isfinite(polygonSolidAngle(eye, 5, onTheEye.data())));

  // Fewer than three directions cover nothing.
  const Vector3 line[3] = {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
  EXPECT_EQ(polygonSolidAngle(eye, 3, line), 0.0f);
  EXPECT_EQ(polygonSolidAngle(eye, 2, base.data()), 0.0f);
}

}  // namespace

// The viewer's rasteriser: where a surface lands in each camera, which side
// is its front, what hides what, and a floor running behind the eye.
#include "tools/geomview/soft_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using geomview::Camera;
using geomview::Image;
using geomview::RasterTriangle;
using geomview::Shading;

using Rgb = std::vector<int>;
const uint8_t kBackground[3] = {10, 20, 30};

// The square x0..x1, z0..z1 at height y as two triangles facing up (or
// down), in one colour.
std::vector<RasterTriangle> square(float x0, float x1, float z0, float z1, float y, uint32_t colour,
                                   bool facingUp = true) {
  const float n = facingUp ? 1.0f : -1.0f;
  auto v = [&](float x, float z) { return geomview::RasterVertex{{x, y, z}, {0, n, 0}, colour, {x, z}}; };
  if (facingUp) return {{{v(x0, z0), v(x0, z1), v(x1, z0)}}, {{v(x1, z0), v(x0, z1), v(x1, z1)}}};
  return {{{v(x0, z0), v(x1, z0), v(x0, z1)}}, {{v(x1, z0), v(x1, z1), v(x0, z1)}}};
}

Rgb at(const Image& image, int x, int y) {
  uint8_t p[3];
  image.pixel(x, y, p);
  return {p[0], p[1], p[2]};
}

Image render(const Camera& camera, const std::vector<RasterTriangle>& triangles, Shading shading = Shading::kLit) {
  Image image(100, 100);
  geomview::clearImage(image, kBackground);
  geomview::drawTriangles(image, camera, triangles, shading);
  return image;
}

// From above, 10 m across the picture: x to the right, z up the picture.
const Camera kTop{{0, 10, 0}, {0, 0, 0}, {0, 0, 1}, true, 5.0f, 1.0f};
const Camera kBottom{{0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 5.0f, 1.0f};

TEST(SoftRaster, AFloorSeenFromAboveIsLitWhereItLies) {
  // A white square over x 0..4, z 0..4: the upper right quarter of the picture.
  const Image image = render(kTop, square(0, 4, 0, 4, 0, 0xFFFFFFFFu));
  EXPECT_EQ(at(image, 70, 30), (Rgb{255, 255, 255})) << "facing the light at the eye";
  EXPECT_EQ(at(image, 30, 30), (Rgb{10, 20, 30})) << "negative x is on the left";
  EXPECT_EQ(at(image, 70, 70), (Rgb{10, 20, 30})) << "negative z is at the bottom";
}

TEST(SoftRaster, BackFacesShowMagentaAndTheViewFromBelowIsMirrored) {
  const std::vector<RasterTriangle> up = square(0, 4, 0, 4, 0, 0xFF808080u);
  const Image below = render(kBottom, up);
  EXPECT_EQ(at(below, 30, 30), (Rgb{255, 0, 255})) << "an up-facing floor seen from under it";
  EXPECT_EQ(at(below, 70, 30), (Rgb{10, 20, 30})) << "+x lies on the left from below";
  const Image ceiling = render(kBottom, square(0, 4, 0, 4, 0, 0xFF808080u, false));
  EXPECT_EQ(at(ceiling, 30, 30), (Rgb{128, 128, 128})) << "a ceiling faces down";
  const Image normals = render(kTop, up, Shading::kNormals);
  EXPECT_EQ(at(normals, 70, 30), (Rgb{128, 255, 128}));
}

TEST(SoftRaster, TheNearerSurfaceHidesTheFartherInEitherOrder) {
  const std::vector<RasterTriangle> low = square(-4, 4, -4, 4, 0, 0xFF0000FFu);   // blue at y 0
  const std::vector<RasterTriangle> high = square(-1, 1, -1, 1, 2, 0xFFFF0000u);  // red at y 2
  for (bool highFirst : {false, true}) {
    std::vector<RasterTriangle> all = highFirst ? high : low;
    const std::vector<RasterTriangle>& second = highFirst ? low : high;
    all.insert(all.end(), second.begin(), second.end());
    const Camera perspective{{0, 10, 0.01f}, {0, 0, 0}, {0, 0, 1}, false, 1.0f, 1.0f};
    const Image image = render(perspective, all);
    EXPECT_EQ(at(image, 50, 50), (Rgb{255, 0, 0})) << highFirst;
    EXPECT_EQ(at(image, 50, 80), (Rgb{0, 0, 255})) << highFirst;
  }
}

TEST(SoftRaster, AFloorRunningBehindTheEyeIsCutAtTheNearPlane) {
  // Standing on a large floor looking along +z: the lower half shows floor,
  // the upper half (above the horizon) does not.
  const Camera eye{{0, 1.6f, 0}, {0, 1.6f, 10}, {0, 1, 0}, false, 1.0f, 1.5f};
  const Image image = render(eye, square(-50, 50, -50, 50, 0, 0xFFFFFFFFu, true), Shading::kUvChecker);
  EXPECT_NE(at(image, 50, 95), (Rgb{10, 20, 30}));
  EXPECT_EQ(at(image, 50, 20), (Rgb{10, 20, 30}));
  // The checker changes along the floor: both greys appear down the middle column.
  std::vector<Rgb> seen;
  for (int y = 55; y < 100; ++y) {
    if (std::find(seen.begin(), seen.end(), at(image, 50, y)) == seen.end()) seen.push_back(at(image, 50, y));
  }
  EXPECT_GE(seen.size(), 2u);
}

TEST(SoftRaster, LinesAreDrawnOverTheSurfaces) {
  Image image = render(kTop, square(-4, 4, -4, 4, 0, 0xFF0000FFu));
  const float from[3] = {-4, 0, 0}, to[3] = {4, 0, 0};
  const uint8_t black[3] = {0, 0, 0};
  geomview::drawLine(image, kTop, from, to, black);
  EXPECT_EQ(at(image, 50, 50), (Rgb{0, 0, 0}));
  EXPECT_EQ(at(image, 50, 40), (Rgb{0, 0, 255}));
}

}  // namespace

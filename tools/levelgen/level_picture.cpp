/*
 * Draws a level plan as a line picture seen straight down and saves it as a PNG. writePlanPicture
 * fits an orthographic camera to the bounds of all rooms, then sends outlines, room numbers and
 * portal ticks through Pen, which lays 2D coordinates on the plane y = 0. Every level is drawn in
 * the same frame, so levels may lie over one another and are told apart by colour.
 */
#include "tools/levelgen/level_picture.h"

#include <algorithm>
#include <string>

#include "tools/geomview/soft_raster.h"

namespace levelgen {

namespace {

const uint8_t kLevelColours[][3] = {{230, 200, 60},  {90, 200, 240},  {240, 110, 90}, {130, 230, 120},
                                    {210, 120, 230}, {240, 160, 200}, {160, 160, 255}};

const uint8_t* levelColour(int level) {
  constexpr int n = sizeof kLevelColours / sizeof kLevelColours[0];
  // Adding n before the second remainder keeps negative levels in range: -1 gives 6, and 7 wraps
  // to 0.
  return kLevelColours[((level % n) + n) % n];
}

// Seven segments a digit: a top, b upper right, c lower right, d bottom,
// e lower left, f upper left, g middle.
const char* const kSegments[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                   "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};

// Holds references only, so the image and camera must outlive it.
struct Pen {
  geomview::Image& image;
  const geomview::Camera& camera;
  void line(float x0, float z0, float x1, float z1, const uint8_t colour[3]) const {
    const float from[3] = {x0, 0.0f, z0};
    const float to[3] = {x1, 0.0f, z1};
    geomview::drawLine(image, camera, from, to, colour);
  }
  // Digits of height h from (x, z), left to right along x.
  void number(int value, float x, float z, float h, const uint8_t colour[3]) const {
    // The value must not be negative, since each character indexes kSegments as a digit.
    const std::string digits = std::to_string(value);
    const float w = h * 0.5f;
    for (char ch : digits) {
      // The picture shows z growing upwards.
      const float l = x, r = x + w, t = z + h, m = z + h * 0.5f, b = z;
      for (const char* s = kSegments[ch - '0']; *s; ++s) {
        switch (*s) {
          case 'a': line(l, t, r, t, colour); break;
          case 'b': line(r, t, r, m, colour); break;
          case 'c': line(r, m, r, b, colour); break;
          case 'd': line(l, b, r, b, colour); break;
          case 'e': line(l, m, l, b, colour); break;
          case 'f': line(l, t, l, m, colour); break;
          case 'g': line(l, m, r, m, colour); break;
        }
      }
      // A step of 1.6 widths leaves a gap between digits: at height 10 a digit is 5 wide and the
      // next starts 8 along.
      x += w * 1.6f;
    }
  }
};

}  // namespace

bool writePlanPicture(const LevelPlan& plan, const std::string& path, int size) {
  // An empty plan keeps this unit square, so the camera still has a sound extent.
  float minX = 0, minZ = 0, maxX = 1, maxZ = 1;
  if (!plan.rooms.empty()) {
    minX = minZ = 1e30f;
    maxX = maxZ = -1e30f;
    for (const PlanRoom& r : plan.rooms) {
      minX = std::min(minX, r.minX);
      minZ = std::min(minZ, r.minZ);
      maxX = std::max(maxX, r.maxX);
      maxZ = std::max(maxZ, r.maxZ);
    }
  }
  const float cx = (minX + maxX) * 0.5f, cz = (minZ + maxZ) * 0.5f;
  // The picture is square, so the longer side decides. Rooms spanning 40 by 20 give 20 * 1.05 + 1
  // = 22, and the added metre keeps the extent above zero.
  const float half = std::max(maxX - minX, maxZ - minZ) * 0.5f * 1.05f + 1.0f;
  geomview::Image image(size, size);
  const uint8_t background[3] = {16, 16, 24};
  geomview::clearImage(image, background);
  geomview::Camera camera;
  camera.orthographic = true;
  camera.halfHeight = half;
  // The view runs along y, so up has to be another axis; +z puts growing z at the top.
  const float eye[3] = {cx, 1000.0f, cz}, target[3] = {cx, 0.0f, cz}, up[3] = {0.0f, 0.0f, 1.0f};
  std::copy(eye, eye + 3, camera.eye);
  std::copy(target, target + 3, camera.target);
  std::copy(up, up + 3, camera.up);
  const Pen pen{image, camera};
  const float metresPerPixel = 2.0f * half / static_cast<float>(size);
  for (const PlanRoom& r : plan.rooms) {
    const uint8_t* c = levelColour(r.level);
    pen.line(r.minX, r.minZ, r.maxX, r.minZ, c);
    pen.line(r.maxX, r.minZ, r.maxX, r.maxZ, c);
    pen.line(r.maxX, r.maxZ, r.minX, r.maxZ, c);
    pen.line(r.minX, r.maxZ, r.minX, r.minZ, c);
    // Digits are 9 pixels high whatever the plan's scale, but shrink to 60% of the room's shorter
    // side in small rooms.
    const float h = std::min({metresPerPixel * 9.0f, (r.maxZ - r.minZ) * 0.6f, (r.maxX - r.minX) * 0.6f});
    pen.number(r.number, r.minX + h * 0.3f, r.minZ + h * 0.3f, h, c);
  }
  const uint8_t white[3] = {255, 255, 255};
  const float tick = metresPerPixel * 6.0f;
  // Ticks come last so that white stays on top of the outlines. Each runs 6 pixels to either side
  // of the opening along a unit normal, and so crosses the wall.
  for (const PlanTick& t : plan.ticks)
    pen.line(t.x - t.nx * tick, t.z - t.nz * tick, t.x + t.nx * tick, t.z + t.nz * tick, white);
  return geomview::writePng(path, image);
}

}  // namespace levelgen

#pragma once
// A small software rasteriser for looking at room geometry without a
// display: perspective or orthographic cameras, a depth buffer, and shading
// by vertex colour under a headlight, by normal, or by a uv checkerboard;
// back faces show in magenta, and lines can be drawn over the result.
#include <cstdint>
#include <string>
#include <vector>

namespace geomview {

struct RasterVertex {
  float position[3];
  float normal[3];
  uint32_t colour;  // 0xAARRGGBB
  float uv[2];
};

struct RasterTriangle {
  RasterVertex corners[3];
};

struct Camera {
  float eye[3];
  float target[3];
  float up[3];
  bool orthographic = false;
  float halfHeight = 1.0f;  // orthographic: half the view's height in metres
  float fovY = 1.2f;        // perspective: vertical field of view in radians
};

enum class Shading {
  kLit,        // vertex colour x Lambert under a light at the eye
  kNormals,    // normal x 0.5 + 0.5 as red, green, blue
  kUvChecker,  // a checkerboard of four squares a texture repeat, lit
};

struct Image {
  Image(int width, int height);
  int width, height;
  std::vector<uint8_t> rgb;  // row after row, top row first
  std::vector<float> depth;  // distance along the view; infinity where nothing was drawn
  void pixel(int x, int y, uint8_t out[3]) const;
};

// Fills the image with the colour and clears its depth.
void clearImage(Image& image, const uint8_t colour[3]);
// Triangles whose geometric normal ((b - a) x (c - a)) faces away from the eye are back faces.
void drawTriangles(Image& image, const Camera& camera, const std::vector<RasterTriangle>& triangles, Shading shading);
// Lines on top of everything, clipped where they pass behind the eye.
void drawLine(Image& image, const Camera& camera, const float from[3], const float to[3], const uint8_t colour[3]);
void drawTriangleEdges(Image& image, const Camera& camera, const std::vector<RasterTriangle>& triangles,
                       const uint8_t colour[3]);

bool writePng(const std::string& path, const Image& image);

}  // namespace geomview

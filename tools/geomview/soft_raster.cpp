/*
 * A small software renderer for the viewer's pictures. A triangle is turned into camera space, cut
 * at the near plane, projected, and filled pixel by pixel against a depth buffer; lines take the
 * same way but neither read nor write depth. Because of that the order of calls matters: what is
 * drawn as lines before the triangles is covered by them, and what comes after lies on top. An
 * image that is used again has to be cleared first, colour and depth together.
 */
#include "tools/geomview/soft_raster.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace geomview {

namespace {

// Perspective points nearer than this are cut away before project divides by their z, so z is
// never zero or negative there.
constexpr float kNear = 0.05f;

// Keeps a pointer to the camera and no copy, so the camera must outlive the basis. The drawing
// functions make one for the length of a call.
struct Basis {
  float right[3], up[3], forward[3];
  const Camera* camera;
};

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross3(const float* a, const float* b, float* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void normalise3(float* v) {
  const float length = std::sqrt(dot3(v, v));
  // A vector of length zero stays zero instead of turning into NaN.
  if (length > 0.0f) {
    for (int k = 0; k < 3; ++k) v[k] /= length;
  }
}

// Looking along forward with up on top and right to the right, as the
// game's left-handed world is seen.
Basis basisOf(const Camera& c) {
  Basis b;
  b.camera = &c;
  for (int k = 0; k < 3; ++k) b.forward[k] = c.target[k] - c.eye[k];
  normalise3(b.forward);
  cross3(c.up, b.forward, b.right);
  normalise3(b.right);
  // Up is worked out again from the other two, so the camera's own up need not be at right angles
  // to the view; it must only not be parallel to it.
  cross3(b.forward, b.right, b.up);
  return b;
}

// A corner in camera space with what is interpolated across the triangle.
struct ViewVertex {
  float x, y, z;        // right, up, forward
  float attributes[9];  // normal 3, colour 4, uv 2
};

ViewVertex toView(const Basis& b, const RasterVertex& v) {
  const float rel[3] = {v.position[0] - b.camera->eye[0], v.position[1] - b.camera->eye[1],
                        v.position[2] - b.camera->eye[2]};
  ViewVertex out{dot3(rel, b.right), dot3(rel, b.up), dot3(rel, b.forward), {}};
  for (int k = 0; k < 3; ++k) out.attributes[k] = v.normal[k];
  out.attributes[3] = float((v.colour >> 16) & 0xFF) / 255.0f;
  out.attributes[4] = float((v.colour >> 8) & 0xFF) / 255.0f;
  out.attributes[5] = float(v.colour & 0xFF) / 255.0f;
  out.attributes[6] = float((v.colour >> 24) & 0xFF) / 255.0f;
  out.attributes[7] = v.uv[0];
  out.attributes[8] = v.uv[1];
  return out;
}

// Used in camera space, before the division by z, where positions and attributes both change
// evenly along an edge.
ViewVertex lerp(const ViewVertex& a, const ViewVertex& b, float t) {
  ViewVertex out{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, {}};
  for (int k = 0; k < 9; ++k) out.attributes[k] = a.attributes[k] + (b.attributes[k] - a.attributes[k]) * t;
  return out;
}

struct ScreenPoint {
  float sx, sy;    // pixels
  float invDepth;  // 1 / z for perspective, 1 for orthographic
  float depth;
};

ScreenPoint project(const Image& image, const Camera& c, const ViewVertex& v) {
  const float half = 0.5f * float(image.height);
  if (c.orthographic) {
    // Pixels per unit: an image 360 high with a half height of 4.5 gives 180 / 4.5 = 40. Screen y
    // grows downwards, hence the minus below.
    const float scale = half / c.halfHeight;
    return {0.5f * float(image.width) + v.x * scale, half - v.y * scale, 1.0f, v.z};
  }
  const float focal = half / std::tan(0.5f * c.fovY);
  return {0.5f * float(image.width) + v.x * focal / v.z, half - v.y * focal / v.z, 1.0f / v.z, v.z};
}

uint8_t toByte(float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

void shade(const float* attributes, Shading shading, bool back, const Basis& b, uint8_t out[3]) {
  // Back faces are plain magenta in every shading, so a triangle with the wrong winding stands
  // out.
  if (back) {
    out[0] = 255;
    out[1] = 0;
    out[2] = 255;
    return;
  }
  float n[3] = {attributes[0], attributes[1], attributes[2]};
  normalise3(n);
  if (shading == Shading::kNormals) {
    for (int k = 0; k < 3; ++k) out[k] = toByte(n[k] * 0.5f + 0.5f);
    return;
  }
  const float towardsEye[3] = {-b.forward[0], -b.forward[1], -b.forward[2]};
  // A headlight, with floors and ceilings kept readable when seen at a grazing angle.
  const float light = 0.3f + 0.7f * std::max(dot3(n, towardsEye), 0.6f * std::fabs(n[1]));
  if (shading == Shading::kUvChecker) {
    // Four cells to one unit of u or v: (0.3, 0.6) gives 1 + 2 = 3, odd and so light. Floor,
    // unlike a plain cast, keeps the cells even in size across zero.
    const int cell = int(std::floor(attributes[7] * 4.0f)) + int(std::floor(attributes[8] * 4.0f));
    const float grey = (cell & 1) ? 0.85f : 0.35f;
    for (int k = 0; k < 3; ++k) out[k] = toByte(grey * light);
    return;
  }
  for (int k = 0; k < 3; ++k) out[k] = toByte(attributes[3 + k] * light);
}

void fill(Image& image, const Basis& b, Shading shading, bool back, const ViewVertex v[3]) {
  ScreenPoint p[3];
  for (int k = 0; k < 3; ++k) p[k] = project(image, *b.camera, v[k]);
  // Twice the signed area. Dividing by it below makes the weights of inner points positive for
  // either winding, so back faces are filled too.
  const float area = (p[1].sx - p[0].sx) * (p[2].sy - p[0].sy) - (p[1].sy - p[0].sy) * (p[2].sx - p[0].sx);
  if (std::fabs(area) < 1e-12f) return;
  // The box is held to the image, so a triangle wholly outside leaves the loops empty.
  const int x0 = std::max(0, int(std::floor(std::min({p[0].sx, p[1].sx, p[2].sx}))));
  const int x1 = std::min(image.width - 1, int(std::ceil(std::max({p[0].sx, p[1].sx, p[2].sx}))));
  const int y0 = std::max(0, int(std::floor(std::min({p[0].sy, p[1].sy, p[2].sy}))));
  const int y1 = std::min(image.height - 1, int(std::ceil(std::max({p[0].sy, p[1].sy, p[2].sy}))));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      float w[3];
      for (int k = 0; k < 3; ++k) {
        const ScreenPoint& a = p[(k + 1) % 3];
        const ScreenPoint& c = p[(k + 2) % 3];
        w[k] = ((c.sx - a.sx) * (py - a.sy) - (c.sy - a.sy) * (px - a.sx)) / area;
      }
      if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f) continue;
      // Perspective-correct weights.
      const float inv = w[0] * p[0].invDepth + w[1] * p[1].invDepth + w[2] * p[2].invDepth;
      float pw[3];
      for (int k = 0; k < 3; ++k) pw[k] = w[k] * p[k].invDepth / inv;
      const float depth = pw[0] * v[0].z + pw[1] * v[1].z + pw[2] * v[2].z;
      const size_t at = size_t(y) * size_t(image.width) + size_t(x);
      // Written this way round so that a NaN depth is skipped too. At equal depth the earlier
      // triangle stays.
      if (!(depth < image.depth[at])) continue;
      image.depth[at] = depth;
      float attributes[9];
      for (int k = 0; k < 9; ++k) {
        attributes[k] = pw[0] * v[0].attributes[k] + pw[1] * v[1].attributes[k] + pw[2] * v[2].attributes[k];
      }
      shade(attributes, shading, back, b, &image.rgb[3 * at]);
    }
  }
}

// Cuts the triangle at the near plane (perspective only; an orthographic view
// drops the triangles wholly behind its eye) and fills what is left.
void clipAndFill(Image& image, const Basis& b, Shading shading, bool back, const ViewVertex v[3]) {
  if (b.camera->orthographic) {
    if (v[0].z < 0.0f && v[1].z < 0.0f && v[2].z < 0.0f) return;
    fill(image, b, shading, back, v);
    return;
  }
  std::vector<ViewVertex> polygon;
  for (int k = 0; k < 3; ++k) {
    const ViewVertex& a = v[k];
    const ViewVertex& c = v[(k + 1) % 3];
    const bool aIn = a.z >= kNear, cIn = c.z >= kNear;
    if (aIn) polygon.push_back(a);
    // An edge that crosses the plane adds the crossing point: from z -0.95 to 1.05 it lies at
    // (0.05 + 0.95) / 2 = 0.5. One corner in front leaves a triangle, two leave four points and so
    // two triangles.
    if (aIn != cIn) polygon.push_back(lerp(a, c, (kNear - a.z) / (c.z - a.z)));
  }
  // Written as k + 1 < size because size - 1 would wrap round for an empty polygon.
  for (size_t k = 1; k + 1 < polygon.size(); ++k) {
    const ViewVertex fan[3] = {polygon[0], polygon[k], polygon[k + 1]};
    fill(image, b, shading, back, fan);
  }
}

void plot(Image& image, int x, int y, const uint8_t colour[3]) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::copy(colour, colour + 3, &image.rgb[3 * (size_t(y) * size_t(image.width) + size_t(x))]);
}

}  // namespace

Image::Image(int w, int h)
    : width(w),
      height(h),
      rgb(size_t(w) * size_t(h) * 3, 0),
      depth(size_t(w) * size_t(h), std::numeric_limits<float>::infinity()) {}

// Does no range check, unlike plot: x and y must lie inside the image.
void Image::pixel(int x, int y, uint8_t out[3]) const {
  const uint8_t* p = &rgb[3 * (size_t(y) * size_t(width) + size_t(x))];
  std::copy(p, p + 3, out);
}

void clearImage(Image& image, const uint8_t colour[3]) {
  for (size_t i = 0; i < image.depth.size(); ++i) {
    std::copy(colour, colour + 3, &image.rgb[3 * i]);
    image.depth[i] = std::numeric_limits<float>::infinity();
  }
}

void drawTriangles(Image& image, const Camera& camera, const std::vector<RasterTriangle>& triangles, Shading shading) {
  const Basis b = basisOf(camera);
  for (const RasterTriangle& t : triangles) {
    const float* a = t.corners[0].position;
    float e1[3], e2[3], face[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = t.corners[1].position[k] - a[k];
      e2[k] = t.corners[2].position[k] - a[k];
    }
    cross3(e1, e2, face);
    float towardsEye[3];
    // Perspective takes the direction from the triangle to the eye; any of its points gives the
    // same sign. The facing is settled before clipping, so all pieces of a triangle share it.
    for (int k = 0; k < 3; ++k) towardsEye[k] = camera.orthographic ? -b.forward[k] : camera.eye[k] - a[k];
    const bool back = dot3(face, towardsEye) <= 0.0f;
    const ViewVertex v[3] = {toView(b, t.corners[0]), toView(b, t.corners[1]), toView(b, t.corners[2])};
    clipAndFill(image, b, shading, back, v);
  }
}

void drawLine(Image& image, const Camera& camera, const float from[3], const float to[3], const uint8_t colour[3]) {
  const Basis b = basisOf(camera);
  RasterVertex ra{{from[0], from[1], from[2]}, {}, 0, {}};
  RasterVertex rb{{to[0], to[1], to[2]}, {}, 0, {}};
  ViewVertex a = toView(b, ra), c = toView(b, rb);
  if (!camera.orthographic) {
    // With both ends too near nothing is left. Otherwise at most one of the next two lines moves
    // an end, so neither divides by zero.
    if (a.z < kNear && c.z < kNear) return;
    if (a.z < kNear) a = lerp(a, c, (kNear - a.z) / (c.z - a.z));
    if (c.z < kNear) c = lerp(c, a, (kNear - c.z) / (a.z - c.z));
  }
  const ScreenPoint p = project(image, camera, a), q = project(image, camera, c);
  // One step a pixel along the longer axis, and at least 1 so that t doesn't divide by zero. From
  // (10, 10) to (14, 12) there are 4 steps and 5 points.
  const float steps = std::max({std::fabs(q.sx - p.sx), std::fabs(q.sy - p.sy), 1.0f});
  // Leaves out lines that project absurdly long, and those whose length is NaN.
  if (!(steps < 100000.0f)) return;
  for (int i = 0; i <= int(steps); ++i) {
    const float t = float(i) / steps;
    plot(image, int(std::floor(p.sx + (q.sx - p.sx) * t)), int(std::floor(p.sy + (q.sy - p.sy) * t)), colour);
  }
}

void drawTriangleEdges(Image& image, const Camera& camera, const std::vector<RasterTriangle>& triangles,
                       const uint8_t colour[3]) {
  for (const RasterTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) drawLine(image, camera, t.corners[k].position, t.corners[(k + 1) % 3].position, colour);
  }
}

bool writePng(const std::string& path, const Image& image) {
  // Three bytes a pixel and rows without padding: a width of 480 makes a stride of 1440.
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

}  // namespace geomview

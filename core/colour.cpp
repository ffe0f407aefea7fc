#include "core/colour.h"

namespace core {

namespace {

float clampUnit(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

// Clamped to 0..255, then truncated toward zero: a component outside 0 to 1
// (or NaN, which gives 0) stays in its own byte instead of spilling into its
// neighbours through an undefined conversion.
uint32_t truncateProduct(float component) {
  const float product = component * 255.0f;
  if (!(product > 0.0f)) return 0;
  if (product >= 255.0f) return 255;
  return static_cast<uint32_t>(product);
}

}  // namespace

Color4& clampColour(Color4& c) {
  c = Color4{clampUnit(c.r), clampUnit(c.g), clampUnit(c.b), clampUnit(c.a)};
  return c;
}

uint32_t packColour(float r, float g, float b, float a) {
  return (truncateProduct(a) << 24) | (truncateProduct(r) << 16) | (truncateProduct(g) << 8) | truncateProduct(b);
}

}  // namespace core

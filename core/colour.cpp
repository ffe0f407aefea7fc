#include "core/colour.h"

namespace core {

namespace {

float clampUnit(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

// Truncation toward zero; a product outside the 32-bit range (or NaN) gives
// 0x80000000, as the processor's conversion does, instead of undefined behaviour.
uint32_t truncateProduct(float component) {
  const float product = component * 255.0f;
  if (!(product > -2147483904.0f && product < 2147483648.0f)) return 0x80000000u;
  return static_cast<uint32_t>(static_cast<int32_t>(product));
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

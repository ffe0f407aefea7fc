/*
 * Does component-wise arithmetic on four-float colours and packs them into 32-bit integers. Each
 * operation builds a complete Color4 before assigning it, so out may be the same object as an
 * input. Nothing here limits the results of the arithmetic: components can leave 0 to 1 until
 * clampColour or the packing brings them back. Where a scalar can stand on either side, the
 * argument order picks the overload.
 */
#pragma once
// Four-float colour operations (out first, returning out) and 0xAARRGGBB packing.
#include <cstdint>

#include "core/math_types.h"

namespace core {

inline Color4& addColor4(Color4& out, const Color4& a, const Color4& b) {
  return out = Color4{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Color4& subtractColor4(Color4& out, const Color4& a, const Color4& b) {
  return out = Color4{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline Color4& multiplyColor4(Color4& out, const Color4& a, const Color4& b) {
  return out = Color4{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// The scalar is added to alpha as well as to rgb.
inline Color4& addScalarColor4(Color4& out, const Color4& c, float s) {
  return out = Color4{c.r + s, c.g + s, c.b + s, c.a + s};
}
inline Color4& addScalarColor4(Color4& out, float s, const Color4& c) {
  return out = Color4{s + c.r, s + c.g, s + c.b, s + c.a};
}
inline Color4& subtractScalarColor4(Color4& out, const Color4& c, float s) {
  return out = Color4{c.r - s, c.g - s, c.b - s, c.a - s};
}
// Here the colour is taken from the scalar, the reverse of the overload above: s = 1 turns r =
// 0.25 into 0.75.
inline Color4& subtractScalarColor4(Color4& out, float s, const Color4& c) {
  return out = Color4{s - c.r, s - c.g, s - c.b, s - c.a};
}

inline Color4& scaleColor4(Color4& out, const Color4& c, float s) {
  return out = Color4{c.r * s, c.g * s, c.b * s, c.a * s};
}
inline Color4& scaleColor4Left(Color4& out, float s, const Color4& c) {
  return out = Color4{s * c.r, s * c.g, s * c.b, s * c.a};
}
// Multiplies by the reciprocal, as a division by a scalar is done everywhere.
inline Color4& divideColor4(Color4& out, const Color4& c, float s) {
  // One division serves all four components; the rounding can differ in the last bit from dividing
  // each one directly.
  const float inverse = 1.0f / s;
  return out = Color4{c.r * inverse, c.g * inverse, c.b * inverse, c.a * inverse};
}
inline Color4& divideScalarByColor4(Color4& out, float s, const Color4& c) {
  return out = Color4{s / c.r, s / c.g, s / c.b, s / c.a};
}

// The weighted forms premultiply rgb by alpha and leave alpha 1.
inline Color4& addWeightedColor4(Color4& out, const Color4& a, const Color4& b) {
  // With a = (0.5, 0, 0, 0.5) and b = (1, 0, 0, 0.25), red is 0.5 * 0.5 + 1 * 0.25 = 0.5.
  return out = Color4{a.r * a.a + b.r * b.a, a.g * a.a + b.g * b.a, a.b * a.a + b.b * b.a, 1.0f};
}
inline Color4& subtractWeightedColor4(Color4& out, const Color4& a, const Color4& b) {
  return out = Color4{a.r * a.a - b.r * b.a, a.g * a.a - b.g * b.a, a.b * a.a - b.b * b.a, 1.0f};
}
inline Color4& weightedPlusScalar(Color4& out, const Color4& c, float s) {
  return out = Color4{c.r * c.a + s, c.g * c.a + s, c.b * c.a + s, 1.0f};
}
inline Color4& weightedPlusScalar(Color4& out, float s, const Color4& c) { return weightedPlusScalar(out, c, s); }
inline Color4& weightedMinusScalar(Color4& out, const Color4& c, float s) {
  return out = Color4{c.r * c.a - s, c.g * c.a - s, c.b * c.a - s, 1.0f};
}
// Not a swap of arguments like weightedPlusScalar: the weighted colour is subtracted from s, so
// this form needs its own formula.
inline Color4& weightedMinusScalar(Color4& out, float s, const Color4& c) {
  return out = Color4{s - c.r * c.a, s - c.g * c.a, s - c.b * c.a, 1.0f};
}

inline Color4& scaleAlpha(Color4& out, const Color4& c, float s) { return out = Color4{c.r, c.g, c.b, c.a * s}; }
inline Color4& scaleAlpha(Color4& out, float s, const Color4& c) { return scaleAlpha(out, c, s); }
inline Color4& divideAlpha(Color4& out, const Color4& c, float s) { return out = Color4{c.r, c.g, c.b, c.a / s}; }

// Each component into 0 to 1, in place.
Color4& clampColour(Color4& c);

// ((a*255) << 24) | ((r*255) << 16) | ((g*255) << 8) | (b*255), each product
// limited to 0..255 and truncated toward zero; NaN gives 0.
uint32_t packColour(float r, float g, float b, float a);
// Needs no clamping beforehand, since packColour limits each component. (0.5, 0, 1, 1) gives
// 0xFF7F00FF, as 0.5 * 255 = 127.5 truncates to 0x7F.
inline uint32_t colourToArgb(const Color4& c) { return packColour(c.r, c.g, c.b, c.a); }

}  // namespace core

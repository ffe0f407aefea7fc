#pragma once
// Numbers and records of the GDI calls the game makes: device contexts,
// bitmaps, fonts and brushes. Our own declarations.
#include <cstdint>

namespace platform::gdi {

struct GdiObject;
struct DeviceContext;
using HGdiObj = GdiObject*;
using HDC = DeviceContext*;
using HBitmap = GdiObject*;
using HFont = GdiObject*;
using HBrush = GdiObject*;
using ColorRef = uint32_t;  // 0x00BBGGRR

constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ColorRef>(r) | static_cast<ColorRef>(g) << 8 | static_cast<ColorRef>(b) << 16;
}
constexpr uint8_t redOf(ColorRef c) { return static_cast<uint8_t>(c); }

// Background modes.
constexpr int32_t TRANSPARENT = 1;
constexpr int32_t OPAQUE = 2;
// ExtTextOut options.
constexpr uint32_t ETO_OPAQUE = 0x2;
constexpr uint32_t ETO_CLIPPED = 0x4;
// DrawText formats.
constexpr uint32_t DT_LEFT = 0x0;
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_SINGLELINE = 0x20;
// GetDeviceCaps indices.
constexpr int32_t BITSPIXEL = 12;
constexpr int32_t LOGPIXELSX = 88;
constexpr int32_t LOGPIXELSY = 90;
// Stock objects.
constexpr int32_t WHITE_BRUSH = 0;
constexpr int32_t BLACK_BRUSH = 4;
// Font weights and the defaults of CreateFont.
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint32_t DEFAULT_CHARSET = 1;
constexpr uint32_t OUT_DEFAULT_PRECIS = 0;
constexpr uint32_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint32_t DEFAULT_QUALITY = 0;
constexpr uint32_t DEFAULT_PITCH = 0;
constexpr uint32_t FF_DONTCARE = 0;

struct GdiRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const GdiRect&, const GdiRect&) = default;
};

struct GdiSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const GdiSize&, const GdiSize&) = default;
};

// TEXTMETRIC: the cell of a font in pixels.
struct TextMetric {
  int32_t height = 0;  // ascent + descent: the cell height
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;  // cell height - em height
  int32_t externalLeading = 0;
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = 0;
  char16_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
  uint8_t italic = 0, underlined = 0, struckOut = 0, pitchAndFamily = 0, charSet = 0;
};

}  // namespace platform::gdi

#pragma once
// One glyph of the font atlas as the text batch places it: its size on
// screen in pixels and its edges in the 512 x 512 atlas (texel / 512).
#include <cstdint>

namespace render {

struct GlyphRecord {
  uint16_t character = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  float uLeft = 0.0f;
  float uRight = 0.0f;
  float vTop = 0.0f;
  float vBottom = 0.0f;
};

}  // namespace render

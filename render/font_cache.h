#pragma once
// The font cache through which every text on screen is drawn.
#include <cstdint>

namespace render {

struct TextRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class FontCache {
 public:
  // Draws the text in the rectangle with an alignment code and a font, with
  // a drop shadow when asked.
  bool drawText(const TextRect& rect, int32_t alignment, int32_t font, const char16_t* text, const float colour[4],
                bool shadow, const float shadowColour[4]);
  // The fonts and their glyph atlases, made with every device and let go with it.
  bool createFonts();
  void releaseFonts();
};

FontCache& gFontCache();

}  // namespace render

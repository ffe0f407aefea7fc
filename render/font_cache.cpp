#include "render/font_cache.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace render {

FontCache& gFontCache() {
  static FontCache cache;
  return cache;
}

// Fonts land with text drawing; until then a text is only recorded.
bool FontCache::drawText(const TextRect& r, int32_t alignment, int32_t font, const char16_t* text,
                         const float colour[4], bool shadow, const float shadowColour[4]) {
  core::recordCallf("drawText %s (%d %d %d %d) %d %d (%g %g %g %g) %d (%g %g %g %g)",
                    platform::utf16ToUtf8(text ? text : u"").c_str(), r.left, r.top, r.right, r.bottom, alignment, font,
                    colour[0], colour[1], colour[2], colour[3], shadow ? 1 : 0, shadowColour[0], shadowColour[1],
                    shadowColour[2], shadowColour[3]);
  return true;
}

bool FontCache::createFonts() {
  core::recordCall("createFonts");
  return true;
}

void FontCache::releaseFonts() { core::recordCall("releaseFonts"); }

}  // namespace render

/*
 * Holds two process-wide hooks, a replacement glyph source and a log writer, and falls back to
 * FreeType and stderr while they are null.
 */
#include "platform/gdi/glyph_source.h"

#include <cstdio>

#include "platform/gdi/freetype_glyph_source.h"
#include "platform/system/utf8.h"

namespace platform::gdi {

namespace {
GlyphSource* installedSource = nullptr;
void (*logWriter)(const char16_t*) = nullptr;
}  // namespace

GlyphSource& glyphSource() {
  // Built on the first call, even when an installed source is returned.
  static FreeTypeGlyphSource real;
  return installedSource ? *installedSource : real;
}

void installGlyphSource(GlyphSource* source) { installedSource = source; }

void setGdiLog(void (*write)(const char16_t* line)) { logWriter = write; }

void gdiLog(const char16_t* line) {
  if (logWriter) {
    logWriter(line);
  } else {
    std::fprintf(stderr, "%s\n", utf16ToUtf8(line).c_str());
  }
}

}  // namespace platform::gdi

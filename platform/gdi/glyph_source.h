#pragma once
// Where the GDI layer's fonts come from. The real source renders with
// FreeType (monochrome) from faces found through fontconfig; tests install
// a fake source of fixed cells and known ink so layouts do not depend on
// the fonts of the machine.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::gdi {

struct FaceMetrics {
  int32_t ascent = 0, descent = 0;  // pixels; cell height = ascent + descent
  int32_t emHeight = 0;
  int32_t aveCharWidth = 0, maxCharWidth = 0;
};

class GlyphFace {
 public:
  virtual ~GlyphFace() = default;
  virtual FaceMetrics metrics() const = 0;
  // Pen advance of the character in pixels; a character the face lacks
  // advances like its missing-glyph box.
  virtual int32_t advance(char16_t c) = 0;
  // Inks the character with its cell's top-left corner at (x, y); plot is
  // called once for every inked pixel (unclipped).
  virtual void draw(char16_t c, int32_t x, int32_t y, const std::function<void(int32_t, int32_t)>& plot) = 0;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // A face by name and weight; emHeight in pixels. Null when none can be made.
  virtual std::unique_ptr<GlyphFace> openFace(const char16_t* face, int32_t weight, int32_t emHeight) = 0;
  // The em height that gives the cell height asked for (CreateFont's positive height).
  virtual int32_t emHeightForCell(const char16_t* face, int32_t weight, int32_t cellHeight) = 0;
};

// The source fonts are made from: the installed one, else FreeType.
GlyphSource& glyphSource();
void installGlyphSource(GlyphSource* source);

// Where the layer's log lines go (one line, no newline); stderr until set.
void setGdiLog(void (*write)(const char16_t* line));
void gdiLog(const char16_t* line);

}  // namespace platform::gdi

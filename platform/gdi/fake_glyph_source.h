#pragma once
// The headless glyph source: every face has cells of fixed size whatever
// the em height, and known ink (by default a letter inks its whole cell, a
// blank or control character nothing), so text layouts and the pixels
// drawn from them are exact. It remembers every face it was asked for.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/glyph_source.h"

namespace platform::gdi {

class FakeGlyphSource final : public GlyphSource {
 public:
  struct Request {
    std::u16string face;
    int32_t weight = 0;
    int32_t emHeight = 0;
  };

  // Pixels of every cell, at the size GDI draws it.
  int32_t advance = 8;
  int32_t ascent = 16;
  int32_t descent = 4;
  std::map<char16_t, int32_t> advances;   // characters of other widths
  std::set<char16_t> missing;             // characters the faces lack: a box outline of `advance`
  std::set<std::u16string> unknownFaces;  // faces that cannot be made
  // Whether (x, y) of the character's cell is inked; unset: the default ink.
  std::function<bool(char16_t, int32_t, int32_t)> ink;

  std::vector<Request> requests;
  int32_t drawnGlyphs = 0;  // calls of draw, to see that cached glyphs are not drawn again

  std::unique_ptr<GlyphFace> openFace(const char16_t* face, int32_t weight, int32_t emHeight) override;
  int32_t emHeightForCell(const char16_t* face, int32_t weight, int32_t cellHeight) override;

  int32_t advanceOf(char16_t c) const;
  bool inked(char16_t c, int32_t x, int32_t y) const;
};

}  // namespace platform::gdi

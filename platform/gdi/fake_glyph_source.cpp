/*
 * Computes glyph faces from the public fields of the source. A face keeps a reference to its
 * source, so the source must outlive it, and field changes also reach faces already open. Drawing
 * and measuring share advanceOf, so plotted cells match the reported widths.
 */
#include "platform/gdi/fake_glyph_source.h"

namespace platform::gdi {

namespace {

class FakeFace final : public GlyphFace {
 public:
  FakeFace(FakeGlyphSource& source, int32_t em) : source_(source), em_(em) {}
  FaceMetrics metrics() const override {
    const int32_t w = source_.advance;
    return {source_.ascent, source_.descent, em_, w, w};
  }
  int32_t advance(char16_t c) override { return source_.advanceOf(c); }
  void draw(char16_t c, int32_t x, int32_t y, const std::function<void(int32_t, int32_t)>& plot) override {
    ++source_.drawnGlyphs;
    const int32_t w = source_.advanceOf(c);
    const int32_t h = source_.ascent + source_.descent;
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) {
        if (source_.inked(c, i, j)) plot(x + i, y + j);
      }
    }
  }

 private:
  FakeGlyphSource& source_;
  int32_t em_;
};

}  // namespace

std::unique_ptr<GlyphFace> FakeGlyphSource::openFace(const char16_t* face, int32_t weight, int32_t emHeight) {
  const std::u16string name = face ? face : u"";
  // Logged before the lookup, so failed requests are remembered too.
  requests.push_back({name, weight, emHeight});
  if (unknownFaces.count(name)) return nullptr;
  return std::make_unique<FakeFace>(*this, emHeight);
}

int32_t FakeGlyphSource::emHeightForCell(const char16_t*, int32_t, int32_t cellHeight) { return cellHeight; }

int32_t FakeGlyphSource::advanceOf(char16_t c) const {
  // Being missing wins over an entry in advances.
  if (missing.count(c)) return advance;
  const auto it = advances.find(c);
  return it == advances.end() ? advance : it->second;
}

bool FakeGlyphSource::inked(char16_t c, int32_t x, int32_t y) const {
  const int32_t w = advanceOf(c), h = ascent + descent;
  // Checked first, so a custom ink function is never asked about pixels outside the cell.
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  if (missing.count(c)) return x == 0 || y == 0 || x == w - 1 || y == h - 1;
  if (ink) return ink(c, x, y);
  return c > u' ';
}

}  // namespace platform::gdi

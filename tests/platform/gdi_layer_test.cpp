// The GDI layer: memory contexts and their 1-bit bitmaps, text drawn with
// its cell's top at the given row, one-line DrawText, object ownership; and
// the FreeType backing's faces, metrics and fall-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/fake_glyph_source.h"
#include "platform/gdi/freetype_glyph_source.h"
#include "platform/gdi/gdi_layer.h"

using namespace platform::gdi;

namespace {

// Fixes all but the three arguments the tests vary. A negative height asks for that em height; the
// cell, ascent plus descent, can come out taller.
HFont makeFont(int32_t height, int32_t weight, const char16_t* face) {
  return createFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

struct FakeGdi : testing::Test {
  FakeGlyphSource glyphs;
  void SetUp() override { installGlyphSource(&glyphs); }
  // The layer holds a plain pointer to the fixture's glyphs, so it is cleared before that member
  // is destroyed.
  void TearDown() override { installGlyphSource(nullptr); }
};

std::vector<std::string> gLogLines;
// Keeps the low byte of each code unit, which is exact only for ASCII; the expected line and its
// face name are ASCII. A global list receives the lines because the hook is a plain function.
void keepLine(const char16_t* line) {
  std::string narrow;
  for (const char16_t* p = line; *p; ++p) narrow += static_cast<char>(*p);
  gLogLines.push_back(narrow);
}

}  // namespace

// 32 * 96 / 72 is 42.67 and gives 43; 3 / 2 gives 2 and -3 / 2 gives -2, so halves move away from
// zero on both sides. A zero divisor gives -1.
TEST(GdiMulDiv, RoundsHalfAwayFromZero) {
  struct Case {
    int32_t a, b, c, result;
  } cases[] = {{32, 96, 72, 43}, {24, 96, 72, 32}, {3, 1, 2, 2}, {-3, 1, 2, -2},
               {3, -1, 2, -2},   {5, 5, 0, -1},    {1, 1, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(FakeGdi, AMemoryBitmapHoldsOnlyBlackAndWhiteAndTextSitsBelowRowZero) {
  HDC dc = createCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(getDeviceCaps(dc, LOGPIXELSY), 96);
  HBitmap bitmap = createCompatibleBitmap(dc, 32, 24);
  EXPECT_EQ(createCompatibleBitmap(dc, 0, 24), nullptr);
  HGdiObj oldBitmap = selectObject(dc, bitmap);
  // A new memory context already has a bitmap selected. It is kept here to be selected back, since
  // a selected object cannot be deleted.
  ASSERT_NE(oldBitmap, nullptr);
  EXPECT_EQ(getDeviceCaps(dc, BITSPIXEL), 1);
  // Only 'i' gets its own advance of 3; 'a' keeps the fake's usual 8, which makes "ai" 11 wide.
  glyphs.advances = {{u'i', 3}};
  HFont font = makeFont(-20, FW_NORMAL, u"Times New Roman");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(glyphs.requests.size(), 1u);
  EXPECT_EQ(glyphs.requests[0].emHeight, 20) << "a negative height is the em height";
  HGdiObj oldFont = selectObject(dc, font);
  TextMetric tm;
  ASSERT_TRUE(getTextMetrics(dc, &tm));
  EXPECT_EQ(tm.height, 20);
  EXPECT_EQ(tm.ascent, 16);
  GdiSize size;
  ASSERT_TRUE(getTextExtentPoint32(dc, u"ai", 2, &size));
  EXPECT_EQ(size, (GdiSize{11, 20})) << "the advances and the cell height";

  const GdiRect whole{0, 0, 32, 24};
  EXPECT_EQ(fillRect(dc, &whole, getStockObject(WHITE_BRUSH)), 1);
  EXPECT_EQ(getPixel(dc, 31, 23), 0x00FFFFFFu);
  fillRect(dc, &whole, getStockObject(BLACK_BRUSH));
  setBkMode(dc, TRANSPARENT);
  setTextColor(dc, rgb(200, 0, 0));  // any colour but black is white in one bit
  // The bitmap was painted black first, so any background filled in by this call would show up in
  // the scan below.
  ASSERT_TRUE(extTextOut(dc, 0, 0, ETO_OPAQUE, nullptr, u"ai", 2, nullptr));
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      // The fake's glyphs ink their whole cells, so the text is a solid block: 11 columns from the
      // advances, 20 rows from the cell height, starting at row 0.
      const bool inked = y < 20 && x < 11;
      EXPECT_EQ(getPixel(dc, x, y), inked ? 0x00FFFFFFu : 0u) << x << "," << y;
    }
  }
  // The invalid colour cannot be mistaken for a pixel, because a real colour has a zero top byte.
  EXPECT_EQ(getPixel(dc, 32, 0), 0xFFFFFFFFu) << "outside the bitmap";

  EXPECT_FALSE(deleteObject(font)) << "still selected";
  EXPECT_FALSE(deleteObject(getStockObject(BLACK_BRUSH))) << "stock objects stay";
  // selectObject returns what was selected before, and only once the font and bitmap are out of
  // the context do their deletions succeed.
  EXPECT_EQ(selectObject(dc, oldFont), font);
  EXPECT_EQ(selectObject(dc, oldBitmap), bitmap);
  EXPECT_TRUE(deleteObject(font));
  EXPECT_TRUE(deleteObject(bitmap));
  EXPECT_TRUE(deleteDC(dc));
  EXPECT_EQ(liveGdiObjects(), 0);
}

TEST_F(FakeGdi, DrawTextPlacesOneLineInItsRectangleAndClipsIt) {
  HDC dc = createCompatibleDC(nullptr);
  HBitmap bitmap = createCompatibleBitmap(dc, 40, 40);
  HGdiObj oldBitmap = selectObject(dc, bitmap);
  // Each character is 10 wide and the cell is 8 + 2 = 10 high, so "ab" is a block of 20 x 10.
  // Centred in 40 x 40 it starts at (10, 15); right and bottom put it at (20, 30). "abcdef" is 60
  // wide, centred on 10..30 it would span -10..50, and the clip leaves 10..30.
  glyphs.advance = 10;
  glyphs.ascent = 8;
  glyphs.descent = 2;
  HFont font = makeFont(-10, FW_NORMAL, u"Arial");
  HGdiObj oldFont = selectObject(dc, font);
  setTextColor(dc, rgb(255, 255, 255));
  setBkMode(dc, TRANSPARENT);
  struct Case {
    const char16_t* text;
    uint32_t format;
    GdiRect rect;
    GdiRect ink;  // expected inked area, clipped
  } cases[] = {
      {u"ab", DT_CENTER | DT_VCENTER | DT_SINGLELINE, {0, 0, 40, 40}, {10, 15, 30, 25}},
      {u"ab", DT_LEFT | DT_SINGLELINE, {5, 5, 40, 40}, {5, 5, 25, 15}},
      {u"ab", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {0, 0, 40, 40}, {20, 30, 40, 40}},
      {u"abcdef", DT_CENTER | DT_VCENTER | DT_SINGLELINE, {10, 0, 30, 40}, {10, 15, 30, 25}},  // clipped
  };
  const GdiRect whole{0, 0, 40, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ink.left * 1000 + c.ink.top);
    fillRect(dc, &whole, getStockObject(BLACK_BRUSH));
    GdiRect r = c.rect;
    // A length of -1 means the text ends at its null character. The result is the height of the
    // line, 10, also for the clipped case.
    EXPECT_EQ(drawText(dc, c.text, -1, &r, c.format), 10);
    // Wrong pixels are counted so that a misplaced block gives one failure instead of hundreds.
    int32_t wrong = 0;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const bool inked = x >= c.ink.left && x < c.ink.right && y >= c.ink.top && y < c.ink.bottom;
        if (getPixel(dc, x, y) != (inked ? 0x00FFFFFFu : 0u)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  selectObject(dc, oldFont);
  selectObject(dc, oldBitmap);
  deleteObject(font);
  deleteObject(bitmap);
  deleteDC(dc);
  EXPECT_EQ(liveGdiObjects(), 0);
}

TEST_F(FakeGdi, AFaceThatCannotBeMadeGivesNoFont) {
  glyphs.unknownFaces = {u"Nowhere"};
  // The failure shows when the font is made, not later when text is drawn with it.
  EXPECT_EQ(makeFont(-12, FW_NORMAL, u"Nowhere"), nullptr);
  HDC dc = createCompatibleDC(nullptr);
  TextMetric tm;
  EXPECT_FALSE(getTextMetrics(dc, &tm)) << "a context's own font has no glyphs";
  deleteDC(dc);
}

// The real backing draws with the fonts installed by the project's packages.
TEST(FreeTypeGdi, WindowsFacesResolveToTheirMetricTwins) {
  FreeTypeGlyphSource source;
  installGlyphSource(&source);
  HDC dc = createCompatibleDC(nullptr);
  HBitmap bitmap = createCompatibleBitmap(dc, 256, 256);
  HGdiObj oldBitmap = selectObject(dc, bitmap);
  struct Case {
    const char16_t* face;
    int32_t weight;
    const char* file;  // what the face resolves to
  } cases[] = {
      {u"Times New Roman", FW_NORMAL, "LiberationSerif-Regular"},
      {u"Courier New", FW_BOLD, "LiberationMono-Bold"},
  };
  for (const Case& c : cases) {
    std::string file;
    int32_t index = -1;
    ASSERT_TRUE(source.resolveFace(c.face, c.weight, &file, &index));
    EXPECT_NE(file.find(c.file), std::string::npos) << file;
  }

  // Times at an em of 43: the cell is the Windows ascent and descent (0.891
  // and 0.216 of the em), and a glyph's ink lies inside it.
  HFont serif = makeFont(-43, FW_NORMAL, u"Times New Roman");
  // 0.891 * 43 is 38.3 and 0.216 * 43 is 9.3, rounded to an ascent of 38 and a descent of 9,
  // together a cell of 47. The width of "H" is 0.722 * 43, about 31.
  ASSERT_NE(serif, nullptr);
  HGdiObj oldFont = selectObject(dc, serif);
  TextMetric tm;
  ASSERT_TRUE(getTextMetrics(dc, &tm));
  EXPECT_EQ(tm.ascent, 38);
  EXPECT_EQ(tm.descent, 9);
  EXPECT_EQ(tm.height, 47);
  GdiSize h;
  ASSERT_TRUE(getTextExtentPoint32(dc, u"H", 1, &h));
  EXPECT_EQ(h.cy, 47);
  EXPECT_NEAR(h.cx, 31, 1) << "0.722 of the em";
  const GdiRect whole{0, 0, 256, 256};
  fillRect(dc, &whole, getStockObject(BLACK_BRUSH));
  setTextColor(dc, rgb(255, 255, 255));
  setBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(extTextOut(dc, 0, 0, ETO_OPAQUE, nullptr, u"H", 1, nullptr));
  // The extents start beyond the opposite edges, so the first inked pixel sets all three.
  int32_t top = 256, bottom = -1, right = -1, inked = 0;
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      const uint32_t p = getPixel(dc, x, y);
      ASSERT_TRUE(p == 0u || p == 0x00FFFFFFu) << "monochrome";
      if (!p) continue;
      ++inked;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      right = std::max(right, x);
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_NEAR(top, 38 - 28, 2) << "the cap height (0.662 em) below the cell top";
  // With an ascent of 38 the baseline lies under row 37, the last row a letter without a descender
  // can ink.
  EXPECT_EQ(bottom, 37) << "standing on the baseline";
  EXPECT_LT(right, h.cx);

  // A character the face lacks takes the advance of the face's missing glyph.
  const char16_t lacking = 0xE123;
  GdiSize box;
  ASSERT_TRUE(getTextExtentPoint32(dc, &lacking, 1, &box));
  EXPECT_GT(box.cx, 0);
  EXPECT_EQ(box.cy, 47);
  selectObject(dc, oldFont);
  deleteObject(serif);

  // The mono face: every character advances 0.6 of the em.
  HFont mono = makeFont(-27, FW_BOLD, u"Courier New");
  ASSERT_NE(mono, nullptr);
  oldFont = selectObject(dc, mono);
  GdiSize i, w;
  getTextExtentPoint32(dc, u"i", 1, &i);
  getTextExtentPoint32(dc, u"W", 1, &w);
  EXPECT_EQ(i.cx, w.cx);
  // 0.6 * 27 is 16.2.
  EXPECT_NEAR(i.cx, 16, 1);
  selectObject(dc, oldFont);
  deleteObject(mono);

  selectObject(dc, oldBitmap);
  deleteObject(bitmap);
  deleteDC(dc);
  // The source is a local of this test, so it must be uninstalled before the function returns.
  installGlyphSource(nullptr);
}

TEST(FreeTypeGdi, AMissingFaceFallsBackToDejaVuWithOneLogLine) {
  FreeTypeGlyphSource source;
  installGlyphSource(&source);
  gLogLines.clear();
  setGdiLog(keepLine);
  std::string file;
  int32_t index = 0;
  ASSERT_TRUE(source.resolveFace(u"No Such Face Anywhere", FW_NORMAL, &file, &index));
  EXPECT_NE(file.find("DejaVuSans"), std::string::npos) << file;
  HFont a = makeFont(-20, FW_NORMAL, u"No Such Face Anywhere");
  HFont b = makeFont(-30, FW_NORMAL, u"No Such Face Anywhere");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  // resolveFace and two fonts of different heights all met the missing face, yet one line was
  // logged: the notice belongs to the face, not to the call or the size.
  ASSERT_EQ(gLogLines.size(), 1u);
  EXPECT_EQ(gLogLines[0], "Font face \"No Such Face Anywhere\" is not installed: drawing it with DejaVu Sans");
  deleteObject(a);
  deleteObject(b);
  setGdiLog(nullptr);
  installGlyphSource(nullptr);
}

TEST(FreeTypeGdi, AFontOutlivesTheSourceItCameFrom) {
  // At exit the source may go before the fonts made from it.
  HFont font = nullptr;
  {
    FreeTypeGlyphSource source;
    installGlyphSource(&source);
    font = makeFont(-20, FW_NORMAL, u"Times New Roman");
    // Uninstalled while it still exists; the closing brace then destroys it. From here the font
    // has to hold whatever it needs for measuring on its own.
    installGlyphSource(nullptr);
  }
  ASSERT_NE(font, nullptr);
  HDC dc = createCompatibleDC(nullptr);
  HGdiObj old = selectObject(dc, font);
  GdiSize size;
  ASSERT_TRUE(getTextExtentPoint32(dc, u"Aq", 2, &size));
  EXPECT_GT(size.cx, 0);
  selectObject(dc, old);
  EXPECT_TRUE(deleteObject(font));
  deleteDC(dc);
}

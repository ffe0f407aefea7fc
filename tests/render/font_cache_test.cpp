// The font cache over the fake glyph source and a recording device: the
// fonts it makes, the filtered glyphs in the atlas, the placement and
// colours of the glyph quads it draws, the wrapped layouts and their
// measures, atlas overflows and the limits of lines and tags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/recording_d3d9.h"
#include "platform/gdi/fake_glyph_source.h"
#include "platform/gdi/gdi_layer.h"
#include "render/dynamic_buffers.h"
#include "render/font_cache.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using platform::gdi::FakeGlyphSource;
using render_test::DrawingFixture;

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint32_t kWhiteArgb = 0xFFFFFFFFu;
constexpr uint32_t kRedArgb = 0xFFFF0000u;

// One glyph quad as drawn, in screen pixels.
struct Quad {
  int32_t x, y, width, height;
  uint32_t colour;
  float u;
};

struct FontCacheTest : DrawingFixture {
  FakeGlyphSource glyphs;
  FontCache cache;

  void SetUp() override {
    DrawingFixture::SetUp();
    core::gConfig().setConfigInt(cfg::kWidth, 1024);
    core::gConfig().setConfigInt(cfg::kHeight, 768);
    platform::gdi::installGlyphSource(&glyphs);
    device->beginScene();
  }
  void TearDown() override {
    cache.releaseFonts();
    DrawingFixture::TearDown();
  }
  // Glyphs of the fake source are drawn at twice their size: a cell of
  // 8 x 20 becomes a glyph 4 wide and 10 high.
  void makeFonts() {
    cache.createFonts(renderer.get());
    device->clearRecords();
    trace.clear();
  }
  // The quads of every draw since the last clear, one vector a draw.
  std::vector<std::vector<Quad>> drawnLines() const {
    std::vector<std::vector<Quad>> lines;
    for (const DrawRecord& d : device->draws()) {
      const std::vector<LitVertex> v = litVertices(d);
      std::vector<Quad> quads;
      for (size_t i = 0; i + 5 < v.size(); i += 6) {
        const auto px = [](float x) { return static_cast<int32_t>(std::lround((x + 1.0f) * 512.0f + 0.5f)); };
        const auto py = [](float y) { return static_cast<int32_t>(std::lround((1.0f - y) * 384.0f + 0.5f)); };
        quads.push_back(
            {px(v[i].x), py(v[i].y), px(v[i + 5].x) - px(v[i].x), py(v[i + 5].y) - py(v[i].y), v[i].colour, v[i].u});
      }
      lines.push_back(quads);
    }
    return lines;
  }
  std::vector<Quad> drawnQuads() const {
    std::vector<Quad> all;
    for (const auto& line : drawnLines()) all.insert(all.end(), line.begin(), line.end());
    return all;
  }
  bool draw(const TextRect& r, int32_t code, const char16_t* text, const float* colour = kWhite, int32_t font = 0) {
    device->clearRecords();
    return cache.drawText(r, code, font, text, colour, false, kBlack);
  }
  TextRect measure(const TextRect& r, int32_t code, const char16_t* text, bool wrap = true, int32_t font = 0) {
    TextRect out{-1, -1, -1, -1};
    EXPECT_TRUE(cache.measureText(r, code, font, text, &out, wrap));
    return out;
  }
  Texture9* atlasTexture(int32_t font) const {
    return renderer->deviceTextures.items[cache.slots[font].atlas]->texture;
  }
  uint32_t texel(int32_t font, int32_t x, int32_t y) const {
    const PixelLevel* level = recordedLevel(atlasTexture(font), 0);
    uint32_t t = 0;
    std::memcpy(&t, level->bytes.data() + (static_cast<size_t>(y) * 512 + static_cast<size_t>(x)) * 4, 4);
    return t;
  }
  // Bigger glyphs: 200 x 200 on screen, so that four fill an atlas.
  void useHugeGlyphs() {
    glyphs.advance = 400;
    glyphs.ascent = 300;
    glyphs.descent = 100;
  }
};

}  // namespace

TEST_F(FontCacheTest, FontsFollowTheWidthAndOwnAnAtlasEach) {
  struct Case {
    int32_t width;
    std::vector<int32_t> emHeights;
  } cases[] = {
      {1024, {43, 32, 53, 27}},  // 16, 12, 20 and 10 points drawn at twice their size, 96 pixels an inch
      {2048, {85, 64, 107, 53}},
      {800, {35, 24, 43, 21}},  // 12.5 points round to 13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    glyphs.requests.clear();
    core::gConfig().setConfigInt(cfg::kWidth, c.width);
    cache.createFonts(renderer.get());
    ASSERT_EQ(glyphs.requests.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(glyphs.requests[i].emHeight, c.emHeights[i]);
      EXPECT_EQ(glyphs.requests[i].face, i < 3 ? u"Times New Roman" : u"Courier New");
      EXPECT_EQ(glyphs.requests[i].weight, i < 3 ? 400 : 700);
      EXPECT_EQ(cache.slots[i].metrics.height, 20) << "the cell of the doubled font";
      ASSERT_GT(cache.slots[i].atlas, 0);
      EXPECT_NE(cache.slots[i].atlasTexture, -1);
      SurfaceDesc desc;
      ASSERT_EQ(atlasTexture(i)->getLevelDesc(0, &desc), D3D_OK);
      EXPECT_EQ(desc.width, 512u);
      EXPECT_EQ(desc.height, 512u);
      EXPECT_EQ(desc.format, D3DFMT_A8R8G8B8);
      EXPECT_EQ(desc.pool, D3DPOOL_MANAGED);
    }
    cache.createFonts(renderer.get());
    EXPECT_EQ(glyphs.requests.size(), 4u) << "fonts that exist are kept";
    cache.releaseFonts();
    for (const FontSlot& s : cache.slots) {
      EXPECT_EQ(s.font, nullptr);
      EXPECT_EQ(s.atlas, -1);
      EXPECT_EQ(s.atlasTexture, -1);
    }
    EXPECT_EQ(platform::gdi::liveGdiObjects(), 0) << "fonts, bitmap and context are all deleted";
  }
}

TEST_F(FontCacheTest, AFontThatCannotBeMadeLeavesItsTextsUndrawn) {
  glyphs.unknownFaces = {u"Courier New"};
  makeFonts();
  EXPECT_EQ(cache.slots[3].font, nullptr);
  EXPECT_NE(cache.slots[0].font, nullptr);
  EXPECT_TRUE(draw({0, 0, 100, 100}, 1, u"abc", kWhite, 3));
  EXPECT_TRUE(device->draws().empty());
  EXPECT_EQ(measure({5, 5, 100, 100}, 1, u"abc", true, 3), (TextRect{5, 5, 5, 100}));
  EXPECT_FALSE(cache.drawText({0, 0, 1, 1}, 1, 4, u"a", kWhite, false, kBlack)) << "no font 4";
}

TEST_F(FontCacheTest, GlyphsAreFilteredTwoToOneIntoTheirCellOnly) {
  // Ink: "A" whole, "a" one pixel at (3, 3), "b" one pixel on the last
  // column, row 1, where the filter's reads are clamped.
  glyphs.ink = [](char16_t c, int32_t x, int32_t y) {
    if (c == u'A') return true;
    if (c == u'a') return x == 3 && y == 3;
    if (c == u'b') return x == 7 && y == 1;
    return false;
  };
  makeFonts();
  // Texels outside the cells must survive.
  void* texels = renderer->lockFontTexture(cache.slots[0].atlas, false);
  ASSERT_NE(texels, nullptr);
  std::fill_n(static_cast<uint32_t*>(texels), 512 * 512, 0x12345678u);
  renderer->unlockFontTexture(cache.slots[0].atlas);

  ASSERT_TRUE(draw({0, 0, 200, 50}, 1, u"Aab "));
  // Full ink comes out at 255; sqrt(1.0 / 2.6) x 255 = 158 for the kernel's
  // centre alone; sqrt((1.0 + 0.3) / 2.6) x 255 = 180 where the last column
  // is read twice.
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(0, x, y), 0xFFFFFFFFu) << x << "," << y;
  }
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t a = texel(0, 4 + x, y);
      EXPECT_EQ(a, x == 1 && y == 1 ? 0x9EFFFFFFu : 0u) << x << "," << y;
      const uint32_t b = texel(0, 8 + x, y);
      EXPECT_EQ(b, x == 3 && y == 0 ? 0xB4FFFFFFu : 0u) << x << "," << y;
      EXPECT_EQ(texel(0, 12 + x, y), 0u) << "the blank is all zero";
    }
  }
  EXPECT_EQ(texel(0, 16, 0), 0x12345678u) << "after the last cell";
  EXPECT_EQ(texel(0, 0, 10), 0x12345678u) << "below the row";
  const std::vector<Quad> q = drawnQuads();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_FLOAT_EQ(q[1].u, 4.0f / 512.0f);
  EXPECT_FLOAT_EQ(q[3].u, 12.0f / 512.0f);
}

TEST_F(FontCacheTest, TabsAndCarriageReturnsDrawTheBlanksGlyph) {
  // The source would ink a tab and a carriage return all over.
  glyphs.ink = [](char16_t c, int32_t, int32_t) { return c == u'\t' || c == u'\r'; };
  makeFonts();
  ASSERT_TRUE(draw({0, 0, 200, 50}, 1, u" \t\r"));
  const std::vector<Quad> q = drawnQuads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_FLOAT_EQ(q[1].u, q[0].u) << "the tab is the blank's cell";
  EXPECT_FLOAT_EQ(q[2].u, q[0].u) << "the carriage return is the blank's cell";
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(texel(0, x, y), 0u) << x << "," << y;
  }
}

TEST_F(FontCacheTest, OneLineTextsArePlacedByTheirCode) {
  glyphs.advances = {{u'A', 8}, {u'B', 10}, {u'C', 12}};  // 4, 5 and 6 wide
  makeFonts();
  // Three letters measure the sum of their widths plus 3.
  EXPECT_EQ(measure({10, 20, 500, 500}, 1, u"ABC"), (TextRect{10, 20, 28, 30}));
  EXPECT_EQ(measure({10, 20, 500, 500}, 3, u"A\tB"), (TextRect{10, 20, 26, 30})) << "a tab is a character";
  struct Case {
    int32_t code;
    int32_t x, y;
  } cases[] = {
      {1, 100, 50},         {2, 300 - 18, 50}, {3, 200 - 9, 100 - 5}, {6, 200 - 9, 75 - 5},  // in the upper half
      {7, 200 - 9, 87 - 5},  // in the upper three quarters: bottom 125, centre 50 + 37
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(draw({100, 50, 300, 150}, c.code, u"ABC"));
    const std::vector<Quad> q = drawnQuads();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].x, c.x);
    EXPECT_EQ(q[0].y, c.y);
    EXPECT_EQ(q[1].x, c.x + 5);
    EXPECT_EQ(q[2].x, c.x + 11);
    EXPECT_EQ(q[2].width, 6);
    EXPECT_EQ(q[0].height, 10);
  }
  EXPECT_TRUE(draw({100, 50, 300, 150}, 0, u"ABC"));
  EXPECT_TRUE(device->draws().empty()) << "code 0 draws nothing";
  EXPECT_EQ(measure({10, 20, 500, 500}, 0, u"ABC"), (TextRect{10, 20, 28, 30})) << "but measures one line";
}

TEST_F(FontCacheTest, EmptyTextsDrawNothingAndMeasureNoWidth) {
  makeFonts();
  for (const char16_t* text : {static_cast<const char16_t*>(nullptr), u""}) {
    EXPECT_TRUE(draw({0, 0, 100, 100}, 1, text));
    EXPECT_TRUE(draw({0, 0, 100, 100}, 4, text));
    EXPECT_TRUE(device->draws().empty());
    EXPECT_EQ(measure({10, 20, 110, 120}, 1, text), (TextRect{10, 20, 10, 120}));
    EXPECT_EQ(measure({10, 20, 110, 120}, 6, text), (TextRect{10, 20, 10, 70}));
    EXPECT_EQ(measure({10, 20, 110, 120}, 7, text), (TextRect{10, 20, 10, 95}));
  }
}

TEST_F(FontCacheTest, ColourTagsColourTheirGlyphsAndOtherTagsAreSkipped) {
  makeFonts();
  struct Case {
    const char16_t* text;
    std::vector<uint32_t> colours;  // of the glyphs drawn, in order
  } cases[] = {
      {u"a<color:1,0,0>b</color>c", {kWhiteArgb, kRedArgb, kWhiteArgb}},
      {u"a<COLOR:1,0,0>b</COLORxyz>c", {kWhiteArgb, kRedArgb, kWhiteArgb}},
      {u"a<b>b<>c", {kWhiteArgb, kWhiteArgb, kWhiteArgb}},
      {u"a<color:x,y,z>b", {kWhiteArgb, kWhiteArgb}},  // numbers that cannot be read keep the colour
      {u"ab<c", {kWhiteArgb, kWhiteArgb}},             // a "<" without ">" hides the rest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf16ToUtf8(c.text));
    ASSERT_TRUE(draw({0, 0, 500, 100}, 1, c.text));
    const std::vector<Quad> q = drawnQuads();
    ASSERT_EQ(q.size(), c.colours.size());
    for (size_t i = 0; i < q.size(); ++i) {
      EXPECT_EQ(q[i].colour, c.colours[i]) << i;
      EXPECT_EQ(q[i].x, static_cast<int32_t>(5 * i)) << "tags take no room";
    }
    renderer->popTextColor();
  }
  EXPECT_EQ(measure({0, 0, 500, 100}, 1, u"a<color:1,0,0>b</color>c"), (TextRect{0, 0, 15, 10}));

  // A tag left open stays in force for later texts until one closes it.
  ASSERT_TRUE(draw({0, 0, 500, 100}, 1, u"<color:0,1,0>a"));
  ASSERT_TRUE(draw({0, 0, 500, 100}, 1, u"b"));
  EXPECT_EQ(drawnQuads()[0].colour, 0xFF00FF00u);
  ASSERT_TRUE(draw({0, 0, 500, 100}, 1, u"</color>c"));
  ASSERT_TRUE(draw({0, 0, 500, 100}, 1, u"d"));
  EXPECT_EQ(drawnQuads()[0].colour, kWhiteArgb);
}

TEST_F(FontCacheTest, BackslashNEndsWrappedLinesOnly) {
  makeFonts();
  // Codes 4 and 5 break the line; codes 1 to 3 draw the backslash and the n.
  ASSERT_TRUE(draw({0, 0, 500, 100}, 4, u"ab\\ncd"));
  std::vector<std::vector<Quad>> lines = drawnLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0].y, 0);
  EXPECT_EQ(lines[1][0].y, 10);
  EXPECT_EQ(lines[1][0].x, 0);
  ASSERT_TRUE(draw({0, 0, 500, 100}, 5, u"ab\\ncd"));
  lines = drawnLines();
  ASSERT_EQ(lines.size(), 2u);
  // Centred in what remains of the rectangle, each a line lower.
  EXPECT_EQ(lines[0][0].x, 250 - 5);
  EXPECT_EQ(lines[0][0].y, 50 - 5);
  EXPECT_EQ(lines[1][0].y, 55);
  for (int32_t code : {1, 2, 3}) {
    ASSERT_TRUE(draw({0, 0, 500, 100}, code, u"ab\\ncd"));
    EXPECT_EQ(drawnQuads().size(), 6u) << code;
  }
  EXPECT_EQ(measure({0, 0, 500, 100}, 4, u"ab\\ncd"), (TextRect{0, 0, 10, 20}));
  EXPECT_EQ(measure({0, 0, 500, 100}, 4, u"ab\ncdef"), (TextRect{0, 0, 20, 20})) << "a line feed ends a line";
  // A backslash without n is dropped.
  EXPECT_EQ(measure({0, 0, 500, 100}, 4, u"a\\b"), (TextRect{0, 0, 10, 10}));

  // On an empty line drawing moves down half a line, measuring a whole one.
  ASSERT_TRUE(draw({0, 0, 500, 100}, 4, u"\\nab"));
  EXPECT_EQ(drawnQuads()[0].y, 5);
  EXPECT_EQ(measure({0, 0, 500, 100}, 4, u"\\nab"), (TextRect{0, 0, 10, 20}));
}

TEST_F(FontCacheTest, WrappedLinesBreakAtTheWidthAndTakeTheLastWordAlong) {
  makeFonts();
  // Glyphs 4 wide (5 with the gap); three fit in 20 pixels (5 + 5 + 5 < 20, but not a fourth).
  ASSERT_TRUE(draw({0, 0, 20, 200}, 4, u"abcdefghij"));
  std::vector<std::vector<Quad>> lines = drawnLines();
  // Lines: empty, abc, empty, def, empty, ghi, j.
  ASSERT_EQ(lines.size(), 4u);
  const int32_t rows[] = {10, 30, 50, 60};
  const size_t counts[] = {3, 3, 3, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].size(), counts[i]) << i;
    EXPECT_EQ(lines[i][0].y, rows[i]) << i;
    EXPECT_EQ(lines[i][0].x, 0) << i;
  }
  EXPECT_EQ(measure({0, 0, 20, 200}, 4, u"abcdefghij"), (TextRect{0, 0, 15, 70}));
  EXPECT_EQ(measure({0, 0, 20, 200}, 4, u"abcdefghij", false), (TextRect{0, 0, 50, 10}))
      << "without wrapping only the explicit breaks count";

  // Words: the last one goes to the next line, the blank before it is dropped.
  ASSERT_TRUE(draw({0, 0, 22, 200}, 4, u"ab cd ef"));
  lines = drawnLines();
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].size(), 2u) << i;
    EXPECT_EQ(lines[i][0].x, 0) << i;
    EXPECT_EQ(lines[i][0].y, static_cast<int32_t>(10 * i)) << i;
  }

  // A blank that does not fit starts the next line.
  ASSERT_TRUE(draw({0, 0, 11, 200}, 4, u"ab c"));
  lines = drawnLines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[1].size(), 2u);
  EXPECT_EQ(lines[1][0].x, 0) << "the blank";
  EXPECT_EQ(lines[1][1].x, 5) << "then c";

  // Code 5 centres each line in a rectangle one line high after a width break.
  ASSERT_TRUE(draw({0, 0, 22, 200}, 5, u"ab cd ef"));
  lines = drawnLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1][0].x, 11 - 5);
  EXPECT_EQ(lines[1][0].y, 15 - 5);
}

TEST_F(FontCacheTest, AFullAtlasIsFlushedAndTheTextDrawnFromAFreshOne) {
  useHugeGlyphs();
  makeFonts();
  ASSERT_TRUE(draw({0, 0, 1024, 768}, 1, u"abc"));
  // d takes the atlas's last place; e does not fit: the font is flushed and
  // the text drawn again from the top-left corner.
  ASSERT_TRUE(draw({0, 0, 1024, 768}, 1, u"de"));
  const std::vector<std::vector<Quad>> lines = drawnLines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_FLOAT_EQ(lines[0][0].u, 0.0f);
  EXPECT_FLOAT_EQ(lines[0][1].u, 200.0f / 512.0f);
  EXPECT_EQ(lines[0][0].x, 0);
  EXPECT_EQ(lines[0][1].x, 201);
  EXPECT_EQ(cache.slots[0].glyphs.count, 2u) << "only d and e are left";
  EXPECT_EQ(cache.slots[0].lockedTexels, nullptr) << "unlocked at the end of the text";
  EXPECT_FALSE(recordedLevel(atlasTexture(0), 0)->lastLockFlags & D3DLOCK_DISCARD);
  ASSERT_TRUE(draw({0, 0, 1024, 768}, 1, u"f"));
  EXPECT_TRUE(recordedLevel(atlasTexture(0), 0)->lastLockFlags & D3DLOCK_DISCARD)
      << "the next lock gives the old content up";
}

TEST_F(FontCacheTest, ATextWithMoreGlyphsThanOneAtlasIsDrawnInPasses) {
  useHugeGlyphs();
  makeFonts();
  // Eight glyphs, four a atlas: the text restarts once, then draws what
  // fits and goes on with the rest in a second batch from where it stopped.
  ASSERT_TRUE(draw({10, 20, 1024, 768}, 1, u"abcdefgh"));
  const std::vector<std::vector<Quad>> lines = drawnLines();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 4u);
  ASSERT_EQ(lines[1].size(), 4u);
  for (size_t i = 0; i < 8; ++i) {
    const Quad& q = lines[i / 4][i % 4];
    EXPECT_EQ(q.x, 10 + 201 * static_cast<int32_t>(i)) << i;
    EXPECT_EQ(q.y, 20) << i;
  }
  EXPECT_EQ(measure({0, 0, 100, 100}, 1, u"abcdefgh"), (TextRect{0, 0, 8 * 201, 200}));
  EXPECT_EQ(measure({0, 0, 100, 100}, 4, u"abcdefgh", false), (TextRect{0, 0, 8 * 201, 200}));
  // Wrapped, with lines of five glyphs: "ab cd", " ef", "gh ij"; the last
  // glyph ends up fifth on the third line.
  ASSERT_TRUE(draw({0, 0, 1024, 768}, 4, u"ab cd ef gh ij"));
  const std::vector<Quad> q = drawnQuads();
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.back().x, 4 * 201);
  EXPECT_EQ(q.back().y, 400);
}

TEST_F(FontCacheTest, WrappedLinesAndTagsHaveTheirLimits) {
  glyphs.advance = 2;  // glyphs 1 wide
  makeFonts();
  // 300 letters without a blank in a wide rectangle: no line holds more than 255.
  const std::u16string letters(300, u'a');
  ASSERT_TRUE(draw({0, 0, 1000, 700}, 4, letters.c_str()));
  size_t total = 0;
  for (const auto& line : drawnLines()) {
    EXPECT_LE(line.size(), 255u);
    total += line.size();
  }
  EXPECT_EQ(total, 300u);
  // A tag is read up to 127 characters: the colour still applies, the rest is skipped.
  const std::u16string longTag = u"<color:1,0,0" + std::u16string(200, u'y') + u">b";
  ASSERT_TRUE(draw({0, 0, 1000, 700}, 1, longTag.c_str()));
  std::vector<Quad> q = drawnQuads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].colour, kRedArgb);
  renderer->popTextColor();
  const std::u16string inLine = u"a<" + std::u16string(300, u'q') + u">b";
  ASSERT_TRUE(draw({0, 0, 1000, 700}, 4, inLine.c_str()));
  const auto lines = drawnLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2u);
}

TEST_F(FontCacheTest, GlyphRecordsComeFromBlocksOf500) {
  GlyphRecord* first = cache.takeGlyphRecord();
  ASSERT_EQ(cache.glyphPool.blocks.count, 1u);
  EXPECT_EQ(first, cache.glyphPool.blocks.items[0] + 499) << "the last record pushed comes out first";
  first->character = u'q';
  core::giveBlockPoolRecord(cache.glyphPool, first);
  EXPECT_EQ(cache.takeGlyphRecord()->character, 0) << "a record is handed out cleared";
  for (int i = 0; i < 499; ++i) cache.takeGlyphRecord();
  EXPECT_EQ(cache.glyphPool.blocks.count, 1u);
  GlyphRecord* next = cache.takeGlyphRecord();
  ASSERT_EQ(cache.glyphPool.blocks.count, 2u);
  EXPECT_EQ(next, cache.glyphPool.blocks.items[1] + 499);
}

TEST_F(FontCacheTest, CachedGlyphsAreNotDrawnAgain) {
  makeFonts();
  ASSERT_TRUE(draw({0, 0, 500, 100}, 1, u"abab"));
  EXPECT_EQ(glyphs.drawnGlyphs, 2);
  const uint32_t locks = recordedLevel(atlasTexture(0), 0)->lockCount;
  ASSERT_TRUE(draw({0, 0, 500, 100}, 3, u"ba"));
  EXPECT_EQ(glyphs.drawnGlyphs, 2);
  EXPECT_EQ(recordedLevel(atlasTexture(0), 0)->lockCount, locks) << "no lock without a new glyph";
}

TEST_F(FontCacheTest, WorldTextIsOneBatchOfTheWorldMode) {
  makeFonts();
  installPlayerPositionSource([](float* p) {
    p[0] = p[1] = p[2] = 0.0f;
    return true;
  });
  const float position[3] = {10.0f, 2.0f, 0.0f};
  ASSERT_TRUE(cache.drawTextInWorld(u"a<color:1,0,0>b", 0, kWhite, position, 0.5f, 0.25f));
  installPlayerPositionSource(nullptr);
  ASSERT_EQ(device->draws().size(), 1u);
  const std::vector<LitVertex> v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 12u) << "two glyphs, no shadow";
  // Each glyph 0.5 high, the pen 0.25 further for the second.
  EXPECT_FLOAT_EQ(v[0].y, 0.5f);
  EXPECT_FLOAT_EQ(v[6].x, 0.25f);
  EXPECT_EQ(v[0].colour, kWhiteArgb);
  EXPECT_EQ(v[6].colour, kRedArgb);
  renderer->popTextColor();
  EXPECT_TRUE(cache.drawTextInWorld(u"", 0, kWhite, position, 0.5f, 0.25f));
}

TEST_F(FontCacheTest, TheAtlasIsLockedAndUnlockedByItsId) {
  makeFonts();
  EXPECT_EQ(renderer->lockFontTexture(999, false), nullptr);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(712)"), std::string::npos) << output();
  renderer->unlockFontTexture(999);  // nothing to unlock
  const DeviceTextureId atlas = cache.slots[1].atlas;
  EXPECT_EQ(std::u16string(renderer->deviceTextures.items[atlas]->name), u"fontCache");
  void* texels = renderer->lockFontTexture(atlas, true);
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(recordedLevel(atlasTexture(1), 0)->lastLockFlags, static_cast<uint32_t>(D3DLOCK_DISCARD));
  EXPECT_EQ(renderer->lockFontTexture(atlas, false), nullptr) << "already locked";
  renderer->unlockFontTexture(atlas);
  EXPECT_FALSE(recordedLevel(atlasTexture(1), 0)->locked);
}

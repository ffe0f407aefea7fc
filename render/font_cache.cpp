/*
 * Draws and measures text with GDI glyphs kept in one atlas for each font. A lookup takes a glyph
 * from the font's map or rasterises it into the atlas, which stays locked until the text is done
 * or a batch must be drawn. When the atlas fills up, the layout loops flush it and repeat their
 * current pass; a second overflow in the same pass starts a new pass at that point. Wrapped text
 * is cut into lines first, and each line is drawn through the single-line path. createFonts has to
 * run before drawing, since a slot without a font draws nothing.
 */
#include "render/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "platform/gdi/gdi_layer.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"

namespace render {

namespace gdi = platform::gdi;

namespace {

struct FontSpec {
  const char16_t* face;
  bool bold;
  int32_t points;  // at a width of 1024
};
// The font argument of the drawing and measuring calls indexes both this table and slots, so the
// order of the rows must match what callers pass.
constexpr FontSpec kFonts[kFontCount] = {
    {u"Times New Roman", false, 16},
    {u"Times New Roman", false, 12},
    {u"Times New Roman", false, 20},
    {u"Courier New", true, 10},
};

constexpr float kZeroPosition[3] = {0.0f, 0.0f, 0.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Only text is folded, and only A to Z, so prefix has to be given in lower case.
bool startsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char16_t c = text[i];
    const char16_t lower = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

// Index of the ">" that closes the tag opened at `open`, or the length.
size_t tagEnd(std::u16string_view text, size_t open) {
  const size_t close = text.find(u'>', open + 1);
  return close == std::u16string_view::npos ? text.size() : close;
}

// Codes 6 and 7 centre in the upper half or three quarters of the rectangle.
void moveBottomForCode(TextRect& r, int32_t code) {
  // A rectangle from 100 to 200 ends at 150 for code 6 and at 175 for code 7; other codes leave it
  // alone.
  if (code == 6) r.bottom = r.top + ((r.bottom - r.top) >> 1);
  if (code == 7) r.bottom = r.top + static_cast<int32_t>(std::trunc(0.75 * (r.bottom - r.top)));
}

std::u16string_view viewOf(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

FontCache& gFontCache() {
  static FontCache cache;
  return cache;
}

FontCache::FontCache() = default;

// Works without the renderer and the texture manager: only GDI objects and memory are given back
// here, while releaseFonts also lets go of the atlas textures.
FontCache::~FontCache() {
  for (FontSlot& s : slots) {
    if (s.font) gdi::deleteObject(s.font);
    s.font = nullptr;
    core::clearStringMap(s.glyphs, false);
  }
  if (memoryDC) {
    // GDI does not delete a bitmap that is still selected into a context, so the first one is put
    // back before both are deleted.
    if (previousBitmap) gdi::selectObject(memoryDC, previousBitmap);
    gdi::deleteDC(memoryDC);
  }
  if (drawingBitmap) gdi::deleteObject(drawingBitmap);
  core::clearBlockPool(glyphPool);
}

// ---------------------------------------------------------------- fonts

RendererBase* FontCache::renderer() const { return owner_ ? owner_ : gRenderer; }

bool FontCache::createFonts(RendererBase* owner) {
  owner_ = owner;
  if (!memoryDC) {
    memoryDC = gdi::createCompatibleDC(nullptr);
    drawingBitmap = gdi::createCompatibleBitmap(memoryDC, kGlyphBitmapSize, kGlyphBitmapSize);
    previousBitmap = drawingBitmap ? gdi::selectObject(memoryDC, drawingBitmap) : nullptr;
  }
  const double scale = core::gConfig().getConfigInt(cfg::kWidth) / 1024.0;
  for (int32_t i = 0; i < kFontCount; ++i) {
    // Rounds to the nearest point size: at a width of 1280 the scale is 1.25, so 16 points become
    // 20, and 10 points become 13 (12.5 rounded up).
    const auto points = static_cast<int32_t>(std::floor(kFonts[i].points * scale + 0.5));
    createFontSlot(slots[i], kFonts[i].face, kFonts[i].bold, points);
  }
  return true;
}

void FontCache::releaseFonts() {
  // The slots go first because each hands its glyph records back to glyphPool, which is cleared
  // below. The handles are then nulled so that a later createFonts builds everything again.
  for (FontSlot& s : slots) releaseFontSlot(s);
  if (memoryDC) {
    if (previousBitmap) gdi::selectObject(memoryDC, previousBitmap);
    gdi::deleteDC(memoryDC);
  }
  if (drawingBitmap) gdi::deleteObject(drawingBitmap);
  memoryDC = nullptr;
  drawingBitmap = nullptr;
  previousBitmap = nullptr;
  core::clearBlockPool(glyphPool);
  owner_ = nullptr;
}

bool FontCache::createFontSlot(FontSlot& s, const char16_t* face, bool bold, int32_t pointSize) {
  // An existing font is kept whatever size is asked for; a new size takes effect only after
  // releaseFonts.
  if (s.font) return true;
  // Glyphs are drawn at twice their size and filtered down.
  const int32_t height = -gdi::mulDiv(2 * pointSize, gdi::getDeviceCaps(memoryDC, gdi::LOGPIXELSY), 72);
  // A negative height asks GDI for the character height rather than the cell height. At 96 dots
  // per inch, 16 points give 32 * 96 / 72, rounded to 43, so -43 is passed.
  s.font = gdi::createFont(height, 0, 0, 0, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, 0, 0, 0, gdi::DEFAULT_CHARSET,
                           gdi::OUT_DEFAULT_PRECIS, gdi::CLIP_DEFAULT_PRECIS, gdi::DEFAULT_QUALITY,
                           gdi::DEFAULT_PITCH | gdi::FF_DONTCARE, face);
  if (!s.font) return false;  // the slot stays empty: its texts are not drawn
  gdi::HGdiObj previous = gdi::selectObject(memoryDC, s.font);
  gdi::getTextMetrics(memoryDC, &s.metrics);
  gdi::selectObject(memoryDC, previous);
  s.glyphs.exact = 1;
  s.glyphs.bucketCount = core::kStringMapBuckets;
  core::allocateStringMapBuckets(s.glyphs);
  // The slot counts as made even when this fails; rasteriseGlyph checks the renderer and the atlas
  // handle on its own.
  if (renderer() && renderer()->createFontTexture(&s.atlas)) {
    s.atlasTexture = gTextureManager().registerGeneratedTexture(face, height, s.atlas);
  }
  return true;
}

void FontCache::releaseFontSlot(FontSlot& s) {
  // The renderer releases its device textures itself.
  s.lockedTexels = nullptr;
  s.atlas = -1;
  releaseTexture(&s.atlasTexture);
  flushFontGlyphs(s);
  core::clearStringMap(s.glyphs, false);
  if (s.font) gdi::deleteObject(s.font);
  s.font = nullptr;
}

// ---------------------------------------------------------------- glyphs

GlyphRecord* FontCache::takeGlyphRecord() {
  return core::takeBlockPoolRecord(glyphPool, [](GlyphRecord& r) { r.character = 0; });
}

void FontCache::flushFontGlyphs(FontSlot& s) {
  // The map only points at records of glyphPool, so they are given back before it is emptied.
  // Pointers obtained from lookupGlyph must not be used after this.
  if (s.glyphs.buckets && core::firstStringMapEntry(s.glyphs)) {
    do {
      core::giveBlockPoolRecord(glyphPool, core::stringMapCursorPointer<GlyphRecord>(s.glyphs));
    } while (core::nextStringMapEntry(s.glyphs));
  }
  if (s.glyphs.buckets) core::clearStringMap(s.glyphs, true);
  s.discardOnLock = 1;
}

void FontCache::flushAndRestartAtlas(FontSlot& s) {
  flushFontGlyphs(s);
  // Packing starts over at the top left. An atlas that is still locked stays locked, and new
  // glyphs then overwrite the old ones through the same pointer.
  s.penX = 0;
  s.penY = 0;
  s.rowHeight = 0;
}

void FontCache::unlockAtlas(FontSlot& s) {
  if (!s.lockedTexels) return;
  if (renderer()) renderer()->unlockFontTexture(s.atlas);
  s.lockedTexels = nullptr;
}

FontCache::GlyphResult FontCache::rasteriseGlyph(FontSlot& s, char16_t c, GlyphRecord** out) {
  // The lock is taken at the first glyph missing from the map and kept for those after it; a text
  // found wholly in the map takes no lock. Callers end it with unlockAtlas before they draw the
  // batch.
  if (!s.lockedTexels) {
    if (!renderer() || s.atlas < 0) return GlyphResult::Failed;
    s.lockedTexels = static_cast<uint32_t*>(renderer()->lockFontTexture(s.atlas, s.discardOnLock != 0));
    if (!s.lockedTexels) return GlyphResult::Failed;
    s.discardOnLock = 0;
  }
  gdi::HGdiObj previous = gdi::selectObject(memoryDC, s.font);
  gdi::GdiSize extent;
  gdi::getTextExtentPoint32(memoryDC, &c, 1, &extent);
  // Half the drawn extent is the room needed in the atlas. A height equal to kAtlasSize is refused
  // below as well: it would report AtlasFull even on an empty atlas, and the callers would retry
  // without end.
  const int32_t w = extent.cx >> 1;
  const int32_t gh = extent.cy >> 1;
  // A glyph larger than the atlas could never be placed.
  if (w > kAtlasSize || gh >= kAtlasSize) {
    gdi::selectObject(memoryDC, previous);
    return GlyphResult::Failed;
  }
  // A glyph that reaches the right edge opens a new row below the tallest glyph of the current
  // one: with penY 0 and rowHeight 20 the new row starts at 20.
  if (s.penX + w >= kAtlasSize) {
    s.penY += s.rowHeight;
    s.penX = 0;
    s.rowHeight = gh;
  }
  s.rowHeight = std::max(s.rowHeight, gh);
  // The pen may already have moved to a new row here; callers answer AtlasFull with
  // flushAndRestartAtlas, which resets it.
  if (s.rowHeight + s.penY >= kAtlasSize) {
    gdi::selectObject(memoryDC, previous);
    return GlyphResult::AtlasFull;
  }
  const gdi::GdiRect whole{0, 0, kGlyphBitmapSize, kGlyphBitmapSize};
  gdi::fillRect(memoryDC, &whole, gdi::getStockObject(gdi::BLACK_BRUSH));
  gdi::setBkMode(memoryDC, gdi::TRANSPARENT);
  gdi::setTextColor(memoryDC, gdi::rgb(255, 255, 255));
  gdi::extTextOut(memoryDC, 0, 0, gdi::ETO_OPAQUE, nullptr, &c, 1, nullptr);
  gdi::selectObject(memoryDC, previous);

  // Taken only after the last early return, so a failure leaves no record outside the map.
  GlyphRecord* g = takeGlyphRecord();
  g->character = c;
  g->width = static_cast<uint16_t>(w);
  g->height = static_cast<uint16_t>(gh);
  g->uLeft = static_cast<float>(s.penX) / kAtlasSize;
  g->uRight = static_cast<float>(s.penX + w) / kAtlasSize;
  g->vTop = static_cast<float>(s.penY) / kAtlasSize;
  g->vBottom = static_cast<float>(s.penY + gh) / kAtlasSize;

  // 2:1 filter with the kernel [[.1 .3 .1] [.3 1 .3] [.1 .3 .1]] (in tenths,
  // so that full ink comes out at exactly 255) and a square root that
  // keeps thin strokes visible.
  static constexpr int32_t kKernel[3][3] = {{1, 3, 1}, {3, 10, 3}, {1, 3, 1}};
  const uint32_t* bits = gdi::bitmapPixels(drawingBitmap);
  auto red = [&](int32_t x, int32_t y) -> int32_t {
    // Pixels outside the drawing bitmap count as black, so a larger glyph is cut off instead of
    // being read out of bounds.
    if (!bits || x >= kGlyphBitmapSize || y >= kGlyphBitmapSize) return 0;
    return gdi::redOf(bits[static_cast<size_t>(y) * kGlyphBitmapSize + static_cast<size_t>(x)]);
  };
  for (int32_t j = 0; j < gh; ++j) {
    uint32_t* row = s.lockedTexels + static_cast<size_t>(s.penY + j) * kAtlasSize + static_cast<size_t>(s.penX);
    for (int32_t i = 0; i < w; ++i) {
      int32_t sum = 0;
      for (int32_t dj = 0; dj < 3; ++dj) {
        // The kernel covers source rows 2j to 2j + 2 but is held inside the glyph, so the edge
        // repeats: with gh 5 the last row reads 8, 9 and 9.
        const int32_t y = std::min(2 * j + dj, 2 * gh - 1);
        for (int32_t di = 0; di < 3; ++di) sum += kKernel[dj][di] * red(std::min(2 * i + di, 2 * w - 1), y);
      }
      // The weights add up to 26. A single lit pixel under the middle gives 10 / 26, whose root
      // 0.62 becomes alpha 158, where a straight scale would give 98.
      const double a = std::sqrt(sum / 26.0 / 255.0) * 255.0;
      row[i] = a == 0.0 ? 0u : (static_cast<uint32_t>(a) << 24 | 0x00FFFFFFu);
    }
  }
  s.penX += w;
  *out = g;
  return GlyphResult::Ready;
}

FontCache::GlyphResult FontCache::lookupGlyph(FontSlot& s, char16_t c, GlyphRecord** out) {
  const char16_t key[2] = {c, 0};
  // Only a finished glyph enters the map; one that failed is tried again at its next use.
  if (core::findInStringMap(s.glyphs, key, *out)) return GlyphResult::Ready;
  const GlyphResult r = rasteriseGlyph(s, c, out);
  if (r == GlyphResult::Ready) core::insertIntoStringMap(s.glyphs, key, *out);
  return r;
}

// ---------------------------------------------------------------- markup

size_t FontCache::parseTextTag(std::u16string_view text, size_t open) {
  // The index of the closing bracket is returned so that the caller's loop steps past the whole
  // tag. Empty and unknown tags are skipped without effect.
  const size_t close = tagEnd(text, open);
  // Only the first characters of an over-long tag are read.
  const std::u16string_view tag = text.substr(open + 1, std::min(close - open - 1, kMaxTagText));
  RendererBase* r = renderer();
  if (tag.empty() || !r) return close;
  if (tag[0] == u'/') {
    if (startsWithFolded(tag, u"/color")) r->popTextColor();
    return close;
  }
  if (!startsWithFolded(tag, u"color:")) return close;
  char numbers[kMaxTagText + 1] = {};
  size_t n = 0;
  // At most kMaxTagText - 6 characters are copied, so the zeroed buffer stays terminated. A
  // character outside ASCII becomes a question mark, at which sscanf stops.
  for (char16_t c : tag.substr(6)) numbers[n++] = c < 0x80 ? static_cast<char>(c) : '?';
  float red = 0.0f, green = 0.0f, blue = 0.0f;
  // Numbers that cannot be read leave the colour as it is.
  if (std::sscanf(numbers, "%f,%f,%f", &red, &green, &blue) == 3) r->pushTextColor(red, green, blue);
  return close;
}

// ---------------------------------------------------------------- one line

void FontCache::drawTextInFont(FontSlot& s, TextRect r, int32_t code, std::u16string_view text, const float* colour,
                               bool shadow, const float* shadowColour) {
  RendererBase* renderer = this->renderer();
  if (code <= 0 || code > 7 || !renderer) return;
  // layoutWrapped calls back here for each line with code 1 or 3, so the recursion goes one level
  // deep.
  if (code == 4 || code == 5) {
    layoutWrapped(s, r, code, text, colour, shadow, shadowColour, true, nullptr);
    return;
  }
  moveBottomForCode(r, code);
  if (code >= 6) code = 3;
  TextRect textRect{};
  // Measured from an empty rectangle at 0, right and bottom are the width and height of the text.
  if (code == 2 || code == 3) measureTextInFont(s, TextRect{}, 1, text, &textRect, false);
  const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
  const int32_t extent[4] = {textRect.left, textRect.top, textRect.right, textRect.bottom};
  renderer->beginTextBatch(static_cast<uint32_t>(text.size()), rect, code, colour, shadow, shadowColour, s.atlasTexture,
                           extent, kZeroPosition, 0.0f, 0.0f);
  // Where the batch puts the first glyph; a text that needs more than one
  // atlas goes on from there in later batches.
  int32_t originX = r.left, originY = r.top;
  if (code == 2) originX = r.right - textRect.right;
  // With left 100, right 300 and a text width of 81, the first glyph starts at 100 + 100 - 40 =
  // 160.
  if (code == 3) {
    originX = r.left + ((r.right - r.left) >> 1) - (textRect.right >> 1);
    originY = r.top + ((r.bottom - r.top) >> 1) - (textRect.bottom >> 1);
  }
  // passStart is the first character of the current batch, and restarted tells whether the atlas
  // was already emptied for it. A first overflow may be due to glyphs of other texts; a second
  // means that this pass alone fills the atlas.
  size_t passStart = 0;
  bool restarted = false;
  uint32_t n = 0;
  int32_t drawnWidth = 0, passWidth = 0;
  for (size_t i = passStart; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'<') {
      i = parseTextTag(text, i);
      continue;
    }
    if (c == u'\n' || c == u'\r' || c == u'\t') c = u' ';
    GlyphRecord* g = nullptr;
    const GlyphResult result = lookupGlyph(s, c, &g);
    if (result == GlyphResult::Failed) break;
    if (result == GlyphResult::AtlasFull) {
      flushAndRestartAtlas(s);
      if (!restarted) {
        // Once from the start of the pass, into a fresh atlas.
        restarted = true;
        renderer->resetTextBatch();
        n = 0;
        passWidth = 0;
        // With passStart 0 this wraps to the largest size_t, and the loop's increment brings it
        // back to 0.
        i = passStart - 1;
        continue;
      }
      // The glyphs of this pass do not fit in one atlas: what fits is drawn
      // (its texels were written before the flush) and the rest goes on.
      unlockAtlas(s);
      // The flush set discardOnLock, so the next missing glyph asks for a discard instead of
      // writing over texels this batch draws with.
      renderer->drawTextBatch(n);
      drawnWidth += passWidth;
      passStart = i;
      restarted = false;
      n = 0;
      passWidth = 0;
      // The rest starts as left-aligned text at the pen reached so far, whatever the code was;
      // aligning it again would move it away from the part already drawn.
      const int32_t pen[4] = {originX + drawnWidth, originY, originX + drawnWidth, originY};
      static constexpr int32_t kNoExtent[4] = {};
      renderer->beginTextBatch(static_cast<uint32_t>(text.size() - i), pen, 1, colour, shadow, shadowColour,
                               s.atlasTexture, kNoExtent, kZeroPosition, 0.0f, 0.0f);
      // The glyph that did not fit is looked up again in the new pass.
      --i;
      continue;
    }
    renderer->appendTextGlyphs(*g, n++);
    passWidth += g->width + 1;
  }
  unlockAtlas(s);
  renderer->drawTextBatch(n);
}

void FontCache::measureTextInFont(FontSlot& s, const TextRect& inRect, int32_t code, std::u16string_view text,
                                  TextRect* out, bool wrapToWidth) {
  *out = inRect;
  moveBottomForCode(*out, code);
  if (text.empty()) {
    // Empty text gets no width but keeps the height of the rectangle.
    out->right = out->left;
    return;
  }
  if (code == 4 || code == 5) {
    layoutWrapped(s, *out, code, text, nullptr, false, nullptr, wrapToWidth, out);
    // The same rectangle is passed as input and result; layoutWrapped reads it before writing to
    // it.
    return;
  }
  int32_t width = 0, height = 0;
  int32_t passWidth = 0, passHeight = 0;  // at the start of the pass
  size_t passStart = 0;
  bool restarted = false;
  // Widths come from glyph records, so measuring fills the atlas as drawing does and needs the
  // same passes. Glyphs 7 and 9 wide add up to 8 + 10 = 18, one pixel of space after each.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'<') {
      i = tagEnd(text, i);
      continue;
    }
    GlyphRecord* g = nullptr;
    const GlyphResult result = lookupGlyph(s, c, &g);
    if (result == GlyphResult::Failed) break;
    if (result == GlyphResult::AtlasFull) {
      flushAndRestartAtlas(s);
      if (renderer()) renderer()->resetTextBatch();
      if (!restarted) {
        restarted = true;
        // Back to the totals at the start of the pass, or its glyphs would be counted twice.
        width = passWidth;
        height = passHeight;
        i = passStart - 1;
      } else {
        // What was measured stays; the rest is measured in a new pass.
        restarted = false;
        passStart = i;
        passWidth = width;
        passHeight = height;
        --i;
      }
      continue;
    }
    width += g->width + 1;
    height = std::max<int32_t>(height, g->height);
  }
  unlockAtlas(s);
  out->right = out->left + width;
  out->bottom = out->top + height;
}

// ---------------------------------------------------------------- wrapped lines

namespace {

// The whole layout state in one copyable value, so that a pass is rolled back by assigning the
// copy taken at its start. r is the rectangle of the line being built; widest, advances and
// tallest serve measuring only.
struct WrapState {
  TextRect r;
  std::u16string line;
  // Needed because dropped characters shift the positions: the text a\bc gives the line "abc" with
  // sources 0, 2 and 3.
  std::vector<size_t> source;  // text index of each character of the line
  int32_t width = 0;
  // Set when taking back the last word left the line empty. At the next line end the word is then
  // cut where it stands; moving it down again would never end.
  bool noBlank = false;
  bool unchecked = false;  // the next glyph goes on the line without a width check
  size_t i = 0;
  int32_t widest = 0, advances = 0, tallest = 0;
};

}  // namespace

void FontCache::layoutWrapped(FontSlot& s, const TextRect& rect, int32_t code, std::u16string_view text,
                              const float* colour, bool shadow, const float* shadowColour, bool wrapToWidth,
                              TextRect* out) {
  const bool drawing = out == nullptr;
  // A text measured without wrapToWidth breaks only at line feeds and at the two-character mark
  // handled below.
  const bool limited = drawing || wrapToWidth;
  // The metrics belong to the double-size font, so half of them is one line on screen.
  const int32_t h = s.metrics.height >> 1;
  const int32_t available = rect.right - rect.left;
  WrapState st;
  st.r = rect;
  WrapState passStart = st;
  bool restarted = false;

  auto drawLine = [&] { drawTextInFont(s, st.r, code == 4 ? 1 : 3, st.line, colour, shadow, shadowColour); };
  auto clearLine = [&] {
    st.line.clear();
    st.source.clear();
    st.width = 0;
  };
  auto endLine = [&](char16_t c) {
    if (!drawing) st.widest = std::max(st.widest, st.width);  // taken-back characters included
    size_t resume = st.i;
    // When "n" no longer fits after "red gree", k is 4: the line is cut to "red" without its
    // blank, and layout resumes at the text index of "g".
    if (c != u' ' && c != u'\n' && !st.noBlank && !st.line.empty() && !std::iswspace(st.line.back())) {
      // The last word goes to the next line.
      size_t k = st.line.size();
      while (k > 0 && !std::iswspace(st.line[k - 1])) --k;
      if (k == 0) {
        resume = st.source[0];
        st.line.clear();
        st.source.clear();
      } else {
        resume = st.source[k];
        st.line.resize(k - 1);
        st.source.resize(k - 1);
      }
      if (st.line.empty()) st.noBlank = true;
    }
    if (drawing) {
      // Holds the rectangle to one line, so that code 5 centres the line within its own height.
      st.r.bottom = st.r.top + h;
      if (!st.line.empty()) {
        drawLine();
        st.noBlank = false;
      }
      st.r.top += h;
      st.r.bottom = st.r.top + h;
    } else {
      st.advances += h;
      if (!st.line.empty()) st.noBlank = false;
    }
    clearLine();
    if (c == u'\n') {
      ++st.i;
      st.unchecked = false;
    } else {
      st.i = resume;
      // The first glyph of the next line is taken whatever its width, so a rectangle narrower than
      // one glyph still makes progress.
      st.unchecked = true;
    }
  };

  while (st.i < text.size()) {
    const char16_t c = text[st.i];
    if (c == u'<') {
      // Tags go with the line they stand in and take no room; only the
      // part of an over-long tag that is read is kept.
      const size_t close = tagEnd(text, st.i);
      const size_t kept = std::min(close - st.i - 1, kMaxTagText);
      // The tag is copied into the line because drawTextInFont interprets it when the line is
      // drawn. A tag with one letter needs 3 characters, brackets included.
      const size_t need = 1 + kept + (close < text.size() ? 1 : 0);
      if (limited && !st.line.empty() && st.line.size() + need > kMaxWrappedLine) {
        endLine(c);
        continue;
      }
      for (size_t k = 0; k <= kept; ++k) {
        st.line.push_back(text[st.i + k]);
        st.source.push_back(st.i + k);
      }
      if (close < text.size()) {
        st.line.push_back(u'>');
        st.source.push_back(close);
      }
      st.i = close < text.size() ? close + 1 : close;
      continue;
    }
    if (c == u'\\') {
      if (st.i + 1 < text.size() && text[st.i + 1] == u'n') {
        if (drawing) {
          // A mark on an empty line moves the drawing down by half a line only: 10 pixels with h
          // 20.
          const int32_t step = st.line.empty() ? h / 2 : h;
          if (!st.line.empty()) drawLine();
          st.r.top += step;
          st.r.bottom += step;
        } else {
          st.widest = std::max(st.widest, st.width);
          st.advances += h;
        }
        clearLine();
        st.unchecked = false;
        st.i += 2;
      } else {
        ++st.i;  // a backslash without "n" is dropped
      }
      continue;
    }
    GlyphRecord* g = nullptr;
    const GlyphResult result = lookupGlyph(s, c, &g);
    if (result == GlyphResult::Failed) break;
    if (result == GlyphResult::AtlasFull) {
      flushAndRestartAtlas(s);
      if (!restarted) {
        restarted = true;
        // Position, line and measured totals all return to the start of the pass.
        st = passStart;
      } else {
        // Lines already laid out stay; the rest goes on with a fresh atlas.
        restarted = false;
        passStart = st;
      }
      continue;
    }
    if (!drawing) st.tallest = std::max<int32_t>(st.tallest, g->height);
    // The comparison is strict: with 100 available and 90 used, a glyph 8 wide fits (99) and one 9
    // wide does not (100). A line feed goes to endLine in every case.
    const bool fits =
        c != u'\n' &&
        (!limited || ((st.unchecked || st.width + g->width + 1 < available) && st.line.size() < kMaxWrappedLine));
    if (fits) {
      st.line.push_back(c);
      st.source.push_back(st.i);
      st.width += g->width + 1;
      st.unchecked = false;
      ++st.i;
      continue;
    }
    endLine(c);
  }
  if (drawing) {
    // A text without a break arrives here with the caller's rectangle unchanged, so code 5 centres
    // it over the full height.
    if (!st.line.empty()) drawLine();
  } else {
    st.widest = std::max(st.widest, st.width);
    out->right = out->left + st.widest;
    // The last line adds no advance, so the tallest glyph stands for it: three lines with h 20 and
    // a tallest glyph of 18 give 40 + 18 = 58.
    out->bottom = out->top + st.tallest + st.advances;
  }
  unlockAtlas(s);
}

// ---------------------------------------------------------------- in the world

void FontCache::drawTextInWorldInFont(FontSlot& s, std::u16string_view text, const float* colour, const float* position,
                                      float glyphHeight, float glyphAdvance) {
  RendererBase* renderer = this->renderer();
  if (!renderer) return;
  TextRect textRect{};
  // Besides the extent, this puts the glyphs into the atlas, so the loop below finds them in the
  // map unless a flush came between.
  measureTextInFont(s, TextRect{}, 1, text, &textRect, false);
  static constexpr int32_t kNoRect[4] = {};
  const int32_t extent[4] = {textRect.left, textRect.top, textRect.right, textRect.bottom};
  auto begin = [&](size_t count) {
    renderer->beginTextBatch(static_cast<uint32_t>(count), kNoRect, 1, colour, false, kWhite, s.atlasTexture, extent,
                             position, glyphHeight, glyphAdvance);
  };
  begin(text.size());
  size_t passStart = 0;
  bool restarted = false;
  uint32_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'<') {
      i = parseTextTag(text, i);
      continue;
    }
    GlyphRecord* g = nullptr;
    const GlyphResult result = lookupGlyph(s, c, &g);
    if (result == GlyphResult::Failed) break;
    if (result == GlyphResult::AtlasFull) {
      flushAndRestartAtlas(s);
      if (!restarted) {
        restarted = true;
        renderer->resetTextBatch();
        n = 0;
        i = passStart - 1;
        continue;
      }
      unlockAtlas(s);
      // As in drawTextInFont, a second overflow draws what fits and opens a new batch. No pen is
      // worked out here: each batch gets the same position, height and advance.
      renderer->drawTextBatch(n);
      restarted = false;
      passStart = i;
      n = 0;
      begin(text.size() - i);
      --i;
      continue;
    }
    renderer->appendTextGlyphs(*g, n++);
  }
  unlockAtlas(s);
  renderer->drawTextBatch(n);
}

// ---------------------------------------------------------------- entry points

bool FontCache::drawText(const TextRect& rect, int32_t alignment, int32_t font, const char16_t* text,
                         const float colour[4], bool shadow, const float shadowColour[4]) {
  if (font < 0 || font >= kFontCount) return false;
  const std::u16string_view t = viewOf(text);
  FontSlot& s = slots[font];
  // Null or empty text and a font that could not be made count as success with nothing drawn; only
  // a bad font index gives false.
  if (t.empty() || !s.font) return true;
  drawTextInFont(s, rect, alignment, t, colour, shadow, shadowColour);
  return true;
}

bool FontCache::measureText(const TextRect& inRect, int32_t alignment, int32_t font, const char16_t* text,
                            TextRect* outRect, bool wrapToWidth) {
  if (!outRect || font < 0 || font >= kFontCount) return false;
  FontSlot& s = slots[font];
  // A font that could not be made measures every text as empty.
  measureTextInFont(s, inRect, alignment, s.font ? viewOf(text) : std::u16string_view(), outRect, wrapToWidth);
  return true;
}

bool FontCache::drawTextInWorld(const char16_t* text, int32_t font, const float colour[4], const float position[3],
                                float glyphHeight, float glyphAdvance) {
  if (font < 0 || font >= kFontCount) return false;
  const std::u16string_view t = viewOf(text);
  FontSlot& s = slots[font];
  if (t.empty() || !s.font) return true;
  drawTextInWorldInFont(s, t, colour, position, glyphHeight, glyphAdvance);
  return true;
}

}  // namespace render

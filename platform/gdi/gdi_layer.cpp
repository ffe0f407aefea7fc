/*
 * Emulates a small part of GDI in plain memory: drawing calls take a device context, which points
 * at a selected bitmap, font and brush, and end as 32-bit words in that bitmap's pixels. Objects
 * carry a kind and a count of the contexts holding them; selectObject and deleteObject decide by
 * these what to accept. Text runs from extTextOut or drawText through the font's GlyphFace, whose
 * callback plots pixel by pixel. Memory contexts pair createCompatibleDC with deleteDC; window
 * contexts sit in a static map and pair getDC with releaseDC. The map, the live count and the
 * stock objects are shared without locks, so calls must stay on one thread.
 */
#include "platform/gdi/gdi_layer.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/glyph_source.h"
#include "platform/window/window_layer.h"

namespace platform::gdi {

enum class ObjectKind { Bitmap, Font, Brush };

// The kind decides the static_casts in asBitmap, asFont and asBrush, so a derived type must pass
// its own. The virtual destructor lets deleteObject free a derived object through this base.
struct GdiObject {
  explicit GdiObject(ObjectKind k) : kind(k) {}
  virtual ~GdiObject() = default;
  ObjectKind kind;
  // Shared between contexts and kept for the whole run: deleteObject refuses it, and a stock
  // bitmap may be selected in several contexts at once.
  bool stock = false;
  int32_t selections = 0;  // contexts it is selected into
};

namespace {

struct BitmapObject : GdiObject {
  BitmapObject(int32_t w, int32_t h, bool mono) : GdiObject(ObjectKind::Bitmap), width(w), height(h), monochrome(mono) {
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
  }
  int32_t width, height;
  bool monochrome;
  // Rows follow each other without padding: pixel (x, y) is at y * width + x. A monochrome bitmap
  // uses the same words, limited to 0 and 0x00FFFFFF.
  std::vector<uint32_t> pixels;
  // Holds every pixel that is not black, so that clearing a glyph bitmap
  // touches only what the last glyph inked.
  GdiRect notBlack{0, 0, 0, 0};
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(ObjectKind::Font) {}
  std::unique_ptr<GlyphFace> face;
  TextMetric metrics;
};

struct BrushObject : GdiObject {
  explicit BrushObject(ColorRef c) : GdiObject(ObjectKind::Brush), colour(c) { stock = true; }
  ColorRef colour;
};

// Rises in createCompatibleDC, createCompatibleBitmap and createFont, falls in deleteDC and
// deleteObject. Stock objects and window surfaces are not counted.
int32_t gLive = 0;

BitmapObject* asBitmap(GdiObject* o) {
  return o && o->kind == ObjectKind::Bitmap ? static_cast<BitmapObject*>(o) : nullptr;
}
FontObject* asFont(GdiObject* o) { return o && o->kind == ObjectKind::Font ? static_cast<FontObject*>(o) : nullptr; }
BrushObject* asBrush(GdiObject* o) {
  return o && o->kind == ObjectKind::Brush ? static_cast<BrushObject*>(o) : nullptr;
}

// Every context starts with these selected, like GDI's default objects.
BitmapObject& defaultBitmap() {
  static BitmapObject* bitmap = [] {
    auto* b = new BitmapObject(1, 1, true);
    b->stock = true;
    return b;
  }();
  return *bitmap;
}

// The font a context starts with: it has no glyphs, so text needs a font selected.
FontObject& defaultFont() {
  // Its face stays null, which is how the text calls notice that no real font is selected.
  static FontObject* font = [] {
    auto* f = new FontObject;
    f->stock = true;
    return f;
  }();
  return *font;
}

BrushObject& stockBrush(int32_t index) {
  static BrushObject white(0x00FFFFFFu), black(0u);
  return index == BLACK_BRUSH ? black : white;
}

void setSelected(GdiObject* o, int32_t delta) {
  if (o) o->selections += delta;
}

}  // namespace

struct DeviceContext {
  // False for contexts in the window map: deleteDC refuses those, and selectObject does not let
  // their bitmap be changed.
  bool memory = true;
  GdiObject* bitmap = nullptr;
  GdiObject* font = nullptr;
  GdiObject* brush = nullptr;
  int32_t bkMode = OPAQUE;
  ColorRef textColour = 0;
  ColorRef bkColour = 0x00FFFFFFu;
  WindowHandle window = nullptr;
};

namespace {

// A map node keeps its address while other windows are added, so the HDC that getDC returns stays
// valid.
struct WindowSurface {
  std::unique_ptr<BitmapObject> bitmap;
  DeviceContext dc;
};

std::map<WindowHandle, WindowSurface>& windowSurfaces() {
  static std::map<WindowHandle, WindowSurface> surfaces;
  return surfaces;
}

// Holds the bounds check between a glyph's unclipped ink and the pixel array. The clip's right and
// bottom edges are exclusive.
void plotPixel(BitmapObject* b, int32_t x, int32_t y, ColorRef colour, const GdiRect* clip) {
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return;
  if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) return;
  // A monochrome bitmap keeps black as 0 and every other colour as white.
  const uint32_t value = b->monochrome ? ((colour & 0x00FFFFFFu) ? 0x00FFFFFFu : 0u) : (colour & 0x00FFFFFFu);
  b->pixels[static_cast<size_t>(y) * static_cast<size_t>(b->width) + static_cast<size_t>(x)] = value;
  if (value) {
    GdiRect& n = b->notBlack;
    // An empty box starts at this pixel instead of being stretched from (0, 0). Plotting (5, 7)
    // gives {5, 7, 6, 8}; then (3, 9) gives {3, 7, 6, 10}.
    if (n.left >= n.right) {
      n = {x, y, x + 1, y + 1};
    } else {
      n = {std::min(n.left, x), std::min(n.top, y), std::max(n.right, x + 1), std::max(n.bottom, y + 1)};
    }
  }
}

// Fills the part of the rectangle inside the bitmap and keeps notBlack a cover of the lit pixels.
// An empty or reversed rectangle changes nothing.
void fillArea(BitmapObject* b, GdiRect r, ColorRef colour) {
  if (!b) return;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, b->width);
  r.bottom = std::min(r.bottom, b->height);
  if (r.left >= r.right || r.top >= r.bottom) return;
  const uint32_t value = b->monochrome ? ((colour & 0x00FFFFFFu) ? 0x00FFFFFFu : 0u) : (colour & 0x00FFFFFFu);
  GdiRect& n = b->notBlack;
  const bool covers = n.left >= r.left && n.top >= r.top && n.right <= r.right && n.bottom <= r.bottom;
  // Black over the whole lit box needs only that box cleared: for a 100 x 100 fill and a box of
  // {10, 10, 20, 30}, 200 words are written instead of 10000. A black fill that misses part of the
  // box leaves it as it is, which still covers the lit pixels.
  if (value == 0 && covers) {
    r = n;  // the rest is black already
    n = {0, 0, 0, 0};
  } else if (value != 0) {
    n = n.left >= n.right ? r
                          : GdiRect{std::min(n.left, r.left), std::min(n.top, r.top), std::max(n.right, r.right),
                                    std::max(n.bottom, r.bottom)};
  }
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = b->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(b->width);
    std::fill(row + r.left, row + r.right, value);
  }
}

GlyphFace* faceOf(HDC dc) {
  FontObject* f = dc ? asFont(dc->font) : nullptr;
  return f ? f->face.get() : nullptr;
}

// The pen moves by dx[i] when steps are given, else by the face's advance, so dx must hold count
// entries. The context must not be null here; the callers have tested it.
void inkText(HDC dc, int32_t x, int32_t y, const char16_t* text, uint32_t count, const int32_t* dx,
             const GdiRect* clip) {
  GlyphFace* face = faceOf(dc);
  BitmapObject* target = asBitmap(dc->bitmap);
  if (!face || !target) return;
  int32_t pen = x;
  for (uint32_t i = 0; i < count; ++i) {
    face->draw(text[i], pen, y, [&](int32_t px, int32_t py) { plotPixel(target, px, py, dc->textColour, clip); });
    pen += dx ? dx[i] : face->advance(text[i]);
  }
}

}  // namespace

// The product is taken in 64 bits, and rounding works on absolute values. For mulDiv(-7, 1, 2)
// half is 1, (7 + 1) / 2 is 4, and the result is -4.
int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t half = std::llabs(c) / 2;
  const bool negative = (p < 0) != (c < 0);
  const int64_t q = (std::llabs(p) + half) / std::llabs(c);
  return static_cast<int32_t>(negative ? -q : q);
}

HDC createCompatibleDC(HDC) {
  auto* dc = new DeviceContext;
  dc->bitmap = &defaultBitmap();
  dc->font = &defaultFont();
  dc->brush = &stockBrush(WHITE_BRUSH);
  setSelected(dc->bitmap, 1);
  setSelected(dc->font, 1);
  ++gLive;
  return dc;
}

// Gives up the selections first, so that the objects can be deleted afterwards. A window context
// is refused because the map owns its storage.
bool deleteDC(HDC dc) {
  if (!dc || !dc->memory) return false;
  setSelected(dc->bitmap, -1);
  setSelected(dc->font, -1);
  setSelected(dc->brush, -1);
  delete dc;
  --gLive;
  return true;
}

HDC getDC(WindowHandle window) {
  Rect client;
  if (!window || !win().getClientRect(window, &client)) return nullptr;
  const int32_t w = std::max(client.right - client.left, 1);
  const int32_t h = std::max(client.bottom - client.top, 1);
  WindowSurface& s = windowSurfaces()[window];
  // A new size replaces the bitmap with a black one and destroys the old, so pointers from
  // windowSurface or bitmapPixels must not be kept across this call. With the same size the pixels
  // survive.
  if (!s.bitmap || s.bitmap->width != w || s.bitmap->height != h) {
    s.bitmap = std::make_unique<BitmapObject>(w, h, false);
  }
  // Colours, background mode and selections return to their defaults on every call; callers select
  // their font again each time.
  s.dc = DeviceContext{};
  s.dc.memory = false;
  s.dc.window = window;
  s.dc.bitmap = s.bitmap.get();
  s.dc.font = &defaultFont();
  s.dc.brush = &stockBrush(WHITE_BRUSH);
  setSelected(s.dc.font, 1);
  return &s.dc;
}

int32_t releaseDC(WindowHandle window, HDC dc) {
  auto& surfaces = windowSurfaces();
  const auto it = surfaces.find(window);
  if (!dc || it == surfaces.end() || &it->second.dc != dc) return 0;
  // The window's font goes back to its owner, who may now delete it.
  setSelected(dc->font, -1);
  // Text calls fail on the released context until getDC sets it up again. A second release finds
  // null here and changes no count.
  dc->font = nullptr;
  return 1;
}

HBitmap windowSurface(WindowHandle window) {
  auto& surfaces = windowSurfaces();
  const auto it = surfaces.find(window);
  return it == surfaces.end() ? nullptr : it->second.bitmap.get();
}

HBitmap createCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Like GDI: compatible with a memory context means its current (1-bit) format.
  const BitmapObject* current = dc ? asBitmap(dc->bitmap) : nullptr;
  // No context, or a window's, gives 32 bits. A memory context gives 1 bit until a colour bitmap
  // is selected into it.
  const bool mono = dc && dc->memory && (!current || current->monochrome);
  ++gLive;
  return new BitmapObject(width, height, mono);
}

HGdiObj selectObject(HDC dc, HGdiObj object) {
  if (!dc || !object) return nullptr;
  GdiObject** slot = nullptr;
  switch (object->kind) {
    case ObjectKind::Bitmap:
      // A bitmap belongs to one memory context at a time.
      if (!dc->memory || (object->selections > 0 && object != dc->bitmap && !object->stock)) return nullptr;
      slot = &dc->bitmap;
      break;
    case ObjectKind::Font: slot = &dc->font; break;
    case ObjectKind::Brush: slot = &dc->brush; break;
  }
  // The old count drops before the new one rises, so reselecting the same object leaves its count
  // unchanged. Callers select the returned object back before deleting their own.
  GdiObject* previous = *slot;
  setSelected(previous, -1);
  *slot = object;
  setSelected(object, 1);
  return previous;
}

bool deleteObject(HGdiObj object) {
  if (!object || object->stock || object->selections > 0) return false;
  delete object;
  --gLive;
  return true;
}

HGdiObj getStockObject(int32_t index) {
  if (index != WHITE_BRUSH && index != BLACK_BRUSH) return nullptr;
  return &stockBrush(index);
}

// The unnamed parameters have no effect. Italic, underline and strike-out are recorded in the
// metrics but not passed to the glyph source.
HFont createFont(int32_t height, int32_t, int32_t, int32_t, int32_t weight, uint32_t italic, uint32_t underline,
                 uint32_t strikeOut, uint32_t charSet, uint32_t, uint32_t, uint32_t, uint32_t pitchAndFamily,
                 const char16_t* face) {
  if (!face) face = u"";
  if (weight <= 0) weight = FW_NORMAL;
  GlyphSource& source = glyphSource();
  // Height 0 keeps 12, -16 gives 16, and 20 asks the source which em makes a 20-pixel cell. An em
  // of 0 or below ends in a null font.
  int32_t em = 12;
  if (height < 0) em = -height;
  if (height > 0) em = source.emHeightForCell(face, weight, height);
  auto glyphs = em > 0 ? source.openFace(face, weight, em) : nullptr;
  if (!glyphs) return nullptr;
  auto* font = new FontObject;
  const FaceMetrics m = glyphs->metrics();
  TextMetric& t = font->metrics;
  t.ascent = m.ascent;
  t.descent = m.descent;
  // With ascent 15, descent 4 and em 16 the height is 19 and the internal leading 3.
  t.height = m.ascent + m.descent;
  t.internalLeading = t.height - m.emHeight;
  t.aveCharWidth = m.aveCharWidth;
  t.maxCharWidth = m.maxCharWidth;
  t.weight = weight;
  t.firstChar = 0x20;
  t.lastChar = 0xFFFC;
  t.defaultChar = 0x1F;
  t.breakChar = 0x20;
  t.italic = italic ? 1 : 0;
  t.underlined = underline ? 1 : 0;
  t.struckOut = strikeOut ? 1 : 0;
  t.pitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
  t.charSet = static_cast<uint8_t>(charSet);
  font->face = std::move(glyphs);
  ++gLive;
  return font;
}

bool getTextMetrics(HDC dc, TextMetric* out) {
  FontObject* f = dc ? asFont(dc->font) : nullptr;
  if (!f || !f->face || !out) return false;
  *out = f->metrics;
  return true;
}

// Measures with the face's own advances, even if extTextOut later draws with dx. An empty string
// gives {0, cell height}.
bool getTextExtentPoint32(HDC dc, const char16_t* text, int32_t count, GdiSize* size) {
  FontObject* f = dc ? asFont(dc->font) : nullptr;
  if (!f || !f->face || !size || count < 0 || (count > 0 && !text)) return false;
  int32_t cx = 0;
  for (int32_t i = 0; i < count; ++i) cx += f->face->advance(text[i]);
  *size = {cx, f->metrics.height};
  return true;
}

// Paints with the brush passed in, not the one selected in the context.
int32_t fillRect(HDC dc, const GdiRect* rect, HBrush brush) {
  BrushObject* b = asBrush(brush);
  if (!dc || !rect || !b) return 0;
  fillArea(asBitmap(dc->bitmap), *rect, b->colour);
  return 1;
}

int32_t setBkMode(HDC dc, int32_t mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int32_t previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

ColorRef setTextColor(HDC dc, ColorRef colour) {
  if (!dc) return 0xFFFFFFFFu;
  const ColorRef previous = dc->textColour;
  dc->textColour = colour;
  return previous;
}

ColorRef setBkColor(HDC dc, ColorRef colour) {
  if (!dc) return 0xFFFFFFFFu;
  const ColorRef previous = dc->bkColour;
  dc->bkColour = colour;
  return previous;
}

bool extTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const GdiRect* rect, const char16_t* text,
                uint32_t count, const int32_t* dx) {
  if (!dc || (count > 0 && !text)) return false;
  BitmapObject* target = asBitmap(dc->bitmap);
  // Done before the count is tested, so a call without text can clear an area.
  if ((options & ETO_OPAQUE) && rect) fillArea(target, *rect, dc->bkColour);
  if (count == 0) return true;
  if (!faceOf(dc)) return false;
  if (dc->bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
    GdiSize size;
    getTextExtentPoint32(dc, text, static_cast<int32_t>(count), &size);
    fillArea(target, {x, y, x + size.cx, y + size.cy}, dc->bkColour);
  }
  inkText(dc, x, y, text, count, dx, (options & ETO_CLIPPED) ? rect : nullptr);
  return true;
}

int32_t drawText(HDC dc, const char16_t* text, int32_t count, GdiRect* rect, uint32_t format) {
  if (!dc || !rect || !text || !faceOf(dc)) return 0;
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  GdiSize size;
  getTextExtentPoint32(dc, text, count, &size);
  int32_t x = rect->left, y = rect->top;
  // In a rectangle from 10 to 110, text 40 wide starts at 10 + (100 - 40) / 2 = 40. Wider text
  // starts left of the rectangle and is cut on both sides.
  if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - size.cx) / 2;
  else if (format & DT_RIGHT) x = rect->right - size.cx;
  // Vertical alignment counts only together with DT_SINGLELINE; otherwise the text stays at the
  // top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - size.cy) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - size.cy;
  }
  if (dc->bkMode == OPAQUE) {
    const GdiRect cell{x, y, x + size.cx, y + size.cy};
    const GdiRect inside{std::max(cell.left, rect->left), std::max(cell.top, rect->top),
                         std::min(cell.right, rect->right), std::min(cell.bottom, rect->bottom)};
    fillArea(asBitmap(dc->bitmap), inside, dc->bkColour);
  }
  inkText(dc, x, y, text, static_cast<uint32_t>(count), nullptr, rect);
  return size.cy;
}

int32_t getDeviceCaps(HDC dc, int32_t index) {
  if (!dc) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: {
      const BitmapObject* b = asBitmap(dc->bitmap);
      return b && b->monochrome ? 1 : 32;
    }
    default: return 0;
  }
}

ColorRef getPixel(HDC dc, int32_t x, int32_t y) {
  const BitmapObject* b = dc ? asBitmap(dc->bitmap) : nullptr;
  // The error value cannot be a stored pixel, because plotPixel and fillArea clear the top byte.
  if (!b || x < 0 || y < 0 || x >= b->width || y >= b->height) return 0xFFFFFFFFu;
  return b->pixels[static_cast<size_t>(y) * static_cast<size_t>(b->width) + static_cast<size_t>(x)];
}

bool bitmapSize(HBitmap bitmap, int32_t* width, int32_t* height) {
  const BitmapObject* b = asBitmap(bitmap);
  if (!b) return false;
  if (width) *width = b->width;
  if (height) *height = b->height;
  return true;
}

const uint32_t* bitmapPixels(HBitmap bitmap) {
  const BitmapObject* b = asBitmap(bitmap);
  return b ? b->pixels.data() : nullptr;
}

int32_t liveGdiObjects() { return gLive; }

}  // namespace platform::gdi

#pragma once
// The GDI calls the game makes, on our own objects: memory and window
// device contexts, bitmaps (1 bit a pixel when made compatible with a
// memory context, 32 bits with a window's), fonts from the glyph source,
// and stock brushes. Text is drawn in the context's selected font with its
// cell's top at the given row, in the text colour, over the background
// when the mode is opaque.
#include <cstdint>

#include "platform/gdi/gdi_types.h"
#include "platform/system/win_types.h"

namespace platform::gdi {

// A memory context; compatible with the given one or the screen (null). It
// starts with a 1 x 1 monochrome bitmap selected.
HDC createCompatibleDC(HDC dc);
bool deleteDC(HDC dc);
// The context of a window: a 32-bit bitmap the size of its client area,
// kept between calls and repainted by whoever draws into it.
HDC getDC(WindowHandle window);
int32_t releaseDC(WindowHandle window, HDC dc);
// What was last painted into the window's client area (null when nothing).
HBitmap windowSurface(WindowHandle window);

// Null for a size of 0 or below.
HBitmap createCompatibleBitmap(HDC dc, int32_t width, int32_t height);
// The previously selected object of the same kind; null when the object is
// not one that can be selected.
HGdiObj selectObject(HDC dc, HGdiObj object);
// Frees the object; refused (false) for stock objects and for an object
// still selected into a context.
bool deleteObject(HGdiObj object);
HGdiObj getStockObject(int32_t index);

// Height below 0: the em height in pixels; above 0: the cell height; 0: 12
// pixels of em. Null when the glyph source has no face for it.
HFont createFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision,
                 uint32_t clipPrecision, uint32_t quality, uint32_t pitchAndFamily, const char16_t* face);

bool getTextMetrics(HDC dc, TextMetric* out);
// (sum of the advances, cell height) of the first count characters.
bool getTextExtentPoint32(HDC dc, const char16_t* text, int32_t count, GdiSize* size);
int32_t fillRect(HDC dc, const GdiRect* rect, HBrush brush);
int32_t setBkMode(HDC dc, int32_t mode);  // the previous mode
ColorRef setTextColor(HDC dc, ColorRef colour);
ColorRef setBkColor(HDC dc, ColorRef colour);
// ETO_OPAQUE fills the rectangle (when given) with the background colour
// first; ETO_CLIPPED keeps the ink inside it. dx (may be null) gives the
// pen steps.
bool extTextOut(HDC dc, int32_t x, int32_t y, uint32_t options, const GdiRect* rect, const char16_t* text,
                uint32_t count, const int32_t* dx);
// One line only (DT_SINGLELINE); DT_CENTER and DT_VCENTER centre it, DT_RIGHT
// and DT_BOTTOM push it to those edges; clipped to the rectangle. count -1:
// the text is terminated. Returns the text's height.
int32_t drawText(HDC dc, const char16_t* text, int32_t count, GdiRect* rect, uint32_t format);
int32_t getDeviceCaps(HDC dc, int32_t index);
// GetPixel: the colour at (x, y) of the selected bitmap, 0xFFFFFFFF outside.
ColorRef getPixel(HDC dc, int32_t x, int32_t y);

// Size and pixels of a bitmap, a row after another, one 0x00BBGGRR word
// each (a monochrome bitmap holds only black and white).
bool bitmapSize(HBitmap bitmap, int32_t* width, int32_t* height);
const uint32_t* bitmapPixels(HBitmap bitmap);
// How many fonts, bitmaps and contexts are alive (leak checks).
int32_t liveGdiObjects();

// MulDiv: a × b / c rounded half away from zero; -1 when c is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);

}  // namespace platform::gdi

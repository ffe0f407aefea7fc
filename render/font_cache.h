#pragma once
// The font cache through which every text on screen is drawn: four fixed
// GDI fonts, each with a 512 x 512 atlas into which a glyph is rasterised
// (at twice its size, filtered down 2:1) the first time it is needed. Texts
// carry colour markup and are laid out on one line inside a rectangle or in
// lines wrapped to its width; the same layout measures them.
#include <cstdint>
#include <string_view>

#include "core/block_pool.h"
#include "core/string_hash_map.h"
#include "platform/gdi/gdi_types.h"
#include "render/glyph_record.h"
#include "render/renderer_types.h"

namespace render {

class RendererBase;

struct TextRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const TextRect&, const TextRect&) = default;
};

inline constexpr int32_t kFontCount = 4;
inline constexpr int32_t kAtlasSize = 512;
inline constexpr int32_t kGlyphBitmapSize = 256;
inline constexpr uint32_t kGlyphRecordsPerBlock = 500;
// A wrapped line holds at most this many characters (tags included); a tag
// is read up to this many characters and the rest of it is skipped.
inline constexpr size_t kMaxWrappedLine = 255;
inline constexpr size_t kMaxTagText = 127;

struct FontSlot {
  uint8_t discardOnLock = 0;
  platform::gdi::HFont font = nullptr;
  DeviceTextureId atlas = -1;
  TextureHandle atlasTexture = -1;
  int32_t penY = 0;
  int32_t penX = 0;
  int32_t rowHeight = 0;
  uint32_t* lockedTexels = nullptr;     // 512 rows of 512 texels, alpha in the top byte
  platform::gdi::TextMetric metrics{};  // at the doubled size
  core::StringHashMap glyphs;           // one-character string -> GlyphRecord*
};

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // With the device: the memory context, its drawing bitmap and the four
  // fonts, whose atlases belong to the renderer that made the device (the
  // global renderer when none is named).
  bool createFonts(RendererBase* owner = nullptr);
  void releaseFonts();

  // Alignment codes: 0 nothing, 1 left, 2 right, 3 centred, 4 wrapped left,
  // 5 wrapped centred, 6 centred in the upper half, 7 in the upper three quarters.
  bool drawText(const TextRect& rect, int32_t alignment, int32_t font, const char16_t* text, const float colour[4],
                bool shadow, const float shadowColour[4]);
  // The rectangle the text would take when laid out from inRect's top-left corner.
  bool measureText(const TextRect& inRect, int32_t alignment, int32_t font, const char16_t* text, TextRect* outRect,
                   bool wrapToWidth);
  bool drawTextInWorld(const char16_t* text, int32_t font, const float colour[4], const float position[3],
                       float glyphHeight, float glyphAdvance);

  // ---- the parts of a text operation, open to the tests ----
  enum class GlyphResult { Ready, AtlasFull, Failed };

  bool createFontSlot(FontSlot& slot, const char16_t* face, bool bold, int32_t pointSize);
  void releaseFontSlot(FontSlot& slot);
  GlyphResult rasteriseGlyph(FontSlot& slot, char16_t c, GlyphRecord** out);
  void flushFontGlyphs(FontSlot& slot);
  GlyphRecord* takeGlyphRecord();
  // Reads the tag whose "<" is at index `open`; returns the index of its ">"
  // or the text's length when it has none.
  size_t parseTextTag(std::u16string_view text, size_t open);

  FontSlot slots[kFontCount];
  platform::gdi::HDC memoryDC = nullptr;
  platform::gdi::HBitmap drawingBitmap = nullptr;
  platform::gdi::HGdiObj previousBitmap = nullptr;
  core::BlockPool<GlyphRecord> glyphPool{kGlyphRecordsPerBlock};

 private:
  RendererBase* renderer() const;
  RendererBase* owner_ = nullptr;
  GlyphResult lookupGlyph(FontSlot& slot, char16_t c, GlyphRecord** out);
  void flushAndRestartAtlas(FontSlot& slot);
  void unlockAtlas(FontSlot& slot);
  void drawTextInFont(FontSlot& slot, TextRect rect, int32_t code, std::u16string_view text, const float* colour,
                      bool shadow, const float* shadowColour);
  void measureTextInFont(FontSlot& slot, const TextRect& inRect, int32_t code, std::u16string_view text,
                         TextRect* outRect, bool wrapToWidth);
  // drawWrappedText (out null) and measureWrappedText share one line breaker.
  void layoutWrapped(FontSlot& slot, const TextRect& rect, int32_t code, std::u16string_view text, const float* colour,
                     bool shadow, const float* shadowColour, bool wrapToWidth, TextRect* out);
  void drawTextInWorldInFont(FontSlot& slot, std::u16string_view text, const float* colour, const float* position,
                             float glyphHeight, float glyphAdvance);
};

FontCache& gFontCache();

}  // namespace render

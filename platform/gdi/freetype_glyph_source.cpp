/*
 * Finds installed fonts through fontconfig and rasterizes them with FreeType in one-bit mode,
 * giving cell sizes the way GDI counts them. openFace resolves a name to a font file and index,
 * falling back to one fixed family, and wraps the loaded face in an object that measures and
 * draws. The FreeType library is started on the first open and shared by the source and its faces.
 */
#include "platform/gdi/freetype_glyph_source.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>
#include <cmath>

#include <unordered_map>

#include "platform/system/utf8.h"

namespace platform::gdi {

namespace {

constexpr char kFallbackFamily[] = "DejaVu Sans";

// The metric-compatible families fontconfig substitutes for the Windows faces.
struct Alias {
  const char* face;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Arial", "Liberation Sans"},
};

// Fontconfig returns its closest font even when the wanted family is absent, so the result's names
// must be checked. A font can carry several family names; one match with the wanted name or its
// alias is enough, ignoring case.
bool familyMatches(FcPattern* font, const std::string& wanted) {
  const char* alias = nullptr;
  for (const Alias& a : kAliases) {
    if (strcasecmp(a.face, wanted.c_str()) == 0) alias = a.family;
  }
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    const char* f = reinterpret_cast<const char*>(family);
    if (strcasecmp(f, wanted.c_str()) == 0 || (alias && strcasecmp(f, alias) == 0)) return true;
  }
  return false;
}

// The best installed match of a family and weight; null when fontconfig has none.
FcPattern* matchFamily(const std::string& family, int32_t weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Only two weights are requested: 600 and above asks for bold, so 700 is bold while 400 and 500
  // are regular.
  FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return font;
}

class FreeTypeFace final : public GlyphFace {
 public:
  FreeTypeFace(std::shared_ptr<void> library, FT_Face face, int32_t em) : library_(std::move(library)), face_(face) {
    // The size must be set before a glyph is loaded, including the one advance(u'x') may need
    // below. Width 0 means the same as the height.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em));
    // Converts font units to pixels: at em 16 with 2048 units per em, an ascent of 1854 units
    // gives 14.48, rounded to 14.
    const double scale = static_cast<double>(em) / face_->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // GDI's cell is the Windows ascent and descent of the face at the em size.
    const double ascent = os2 && os2->usWinAscent ? os2->usWinAscent : face_->ascender;
    // FreeType's descender is negative below the baseline, so the fallback flips its sign.
    const double descent = os2 && os2->usWinDescent ? os2->usWinDescent : -face_->descender;
    metrics_.ascent = static_cast<int32_t>(std::lround(ascent * scale));
    metrics_.descent = static_cast<int32_t>(std::lround(descent * scale));
    metrics_.emHeight = em;
    metrics_.maxCharWidth = static_cast<int32_t>(std::lround(face_->max_advance_width * scale));
    metrics_.aveCharWidth =
        os2 && os2->xAvgCharWidth ? static_cast<int32_t>(std::lround(os2->xAvgCharWidth * scale)) : advance(u'x');
  }
  ~FreeTypeFace() override { FT_Done_Face(face_); }

  FaceMetrics metrics() const override { return metrics_; }

  int32_t advance(char16_t c) override {
    // Text extents ask for the same characters again and again.
    if (const auto it = advances_.find(c); it != advances_.end()) return it->second;
    int32_t a = 0;
    if (FT_Load_Char(face_, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
      // The advance is in 64ths of a pixel, and adding 32 rounds to the nearest: 480 (7.5 pixels)
      // becomes 8. A failed load leaves 0, which is cached as well.
      a = static_cast<int32_t>((face_->glyph->advance.x + 32) >> 6);
    }
    advances_.emplace(c, a);
    return a;
  }

  void draw(char16_t c, int32_t x, int32_t y, const std::function<void(int32_t, int32_t)>& plot) override {
    // A character the face lacks loads glyph 0, the face's missing-glyph box.
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_GlyphSlot g = face_->glyph;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_MONO) return;
    const int32_t left = x + g->bitmap_left;
    // y is the top of the cell, so the baseline lies ascent pixels lower and bitmap_top counts
    // upwards from it. With y 10, ascent 14 and bitmap_top 11, the first row lands at 13.
    const int32_t top = y + metrics_.ascent - g->bitmap_top;
    for (uint32_t row = 0; row < b.rows; ++row) {
      const unsigned char* bits = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
      for (uint32_t col = 0; col < b.width; ++col) {
        // Eight pixels share a byte, leftmost in the highest bit: column 10 is byte 1, mask 0x20.
        if (bits[col >> 3] & (0x80u >> (col & 7u))) {
          plot(left + static_cast<int32_t>(col), top + static_cast<int32_t>(row));
        }
      }
    }
  }

 private:
  std::shared_ptr<void> library_;  // outlives face_
  FT_Face face_;
  FaceMetrics metrics_;
  std::unordered_map<char16_t, int32_t> advances_;
};

}  // namespace

FreeTypeGlyphSource::FreeTypeGlyphSource() = default;

FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

bool FreeTypeGlyphSource::resolveFace(const char16_t* face, int32_t weight, std::string* file, int32_t* index) {
  const std::u16string name = face ? face : u"";
  const std::string wanted = utf16ToUtf8(name);
  FcPattern* font = matchFamily(wanted, weight);
  if (!font || !familyMatches(font, wanted)) {
    if (font) FcPatternDestroy(font);
    // The insert succeeds only the first time, so each missing name is logged once.
    if (reportedMissing_.insert(name).second) {
      gdiLog((u"Font face \"" + name + u"\" is not installed: drawing it with DejaVu Sans").c_str());
    }
    font = matchFamily(kFallbackFamily, weight);
    if (!font) return false;
  }
  FcChar8* path = nullptr;
  int faceIndex = 0;
  const bool found = FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex) != FcResultMatch) faceIndex = 0;
    *index = faceIndex;
  }
  // path points into the pattern, so it had to be copied to file before this.
  FcPatternDestroy(font);
  return found;
}

std::unique_ptr<GlyphFace> FreeTypeGlyphSource::openFace(const char16_t* face, int32_t weight, int32_t emHeight) {
  // A negative height would turn into a huge unsigned size in FreeTypeFace.
  if (emHeight <= 0) return nullptr;
  if (!library_) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    library_ = std::shared_ptr<void>(library, [](void* l) { FT_Done_FreeType(static_cast<FT_Library>(l)); });
  }
  std::string file;
  int32_t index = 0;
  if (!resolveFace(face, weight, &file, &index)) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_.get()), file.c_str(), index, &ft) != 0) return nullptr;
  // The metrics divide by units_per_EM, which is meaningful only for scalable faces. No wrapper
  // owns the face yet, so it is closed by hand.
  if (!FT_IS_SCALABLE(ft)) {
    FT_Done_Face(ft);
    return nullptr;
  }
  return std::make_unique<FreeTypeFace>(library_, ft, emHeight);
}

int32_t FreeTypeGlyphSource::emHeightForCell(const char16_t* face, int32_t weight, int32_t cellHeight) {
  // Measures the cell at a large em to keep rounding errors small, then scales. If the cell is
  // 1164 at em 1000, a cell height of 20 gives 17.18, so 17.
  auto probe = openFace(face, weight, 1000);
  if (!probe) return 0;
  const FaceMetrics m = probe->metrics();
  const int32_t cell = m.ascent + m.descent;
  return cell > 0 ? static_cast<int32_t>(std::lround(cellHeight * 1000.0 / cell)) : 0;
}

}  // namespace platform::gdi

#pragma once
// Glyphs from FreeType, rendered monochrome. Faces are found through
// fontconfig, whose metric aliases give Liberation Serif for "Times New
// Roman" and Liberation Mono for "Courier New"; a face that is missing
// becomes DejaVu Sans, with one log line per face name.
#include <memory>
#include <set>
#include <string>

#include "platform/gdi/glyph_source.h"

namespace platform::gdi {

class FreeTypeGlyphSource final : public GlyphSource {
 public:
  FreeTypeGlyphSource();
  ~FreeTypeGlyphSource() override;
  std::unique_ptr<GlyphFace> openFace(const char16_t* face, int32_t weight, int32_t emHeight) override;
  int32_t emHeightForCell(const char16_t* face, int32_t weight, int32_t cellHeight) override;

  // The font file and face index a name and weight resolve to; false when
  // not even the fall-back exists.
  bool resolveFace(const char16_t* face, int32_t weight, std::string* file, int32_t* index);

 private:
  // FT_Library, shared with the faces made from it: a font may outlive the source.
  std::shared_ptr<void> library_;
  std::set<std::u16string> reportedMissing_;
};

}  // namespace platform::gdi

#pragma once
// Texture info files (.tex): the keys that describe a texture's images,
// blending, size on a surface, atlas cells, animation, surface type and
// lighting, read into its record.
#include <cstdint>

namespace core {
struct DataFileRef;
}

namespace render {

struct TextureRecord;

struct TextureInfoFiles {
  core::DataFileRef* image = nullptr;
  core::DataFileRef* normalMap = nullptr;
  core::DataFileRef* dirt = nullptr;
  core::DataFileRef* gloss = nullptr;
};

// Opens the record's .tex file in the materials folder ("default.tex" in its
// place when missing, after an error box) and sets the record's fields.
// Every problem is reported through an error box and reading goes on. The
// file references come back owned by the caller. Always true.
bool parseTextureInfo(TextureRecord* record, int32_t* alphaBits, int32_t* mipLevels, int32_t* bitsPerPixel,
                      TextureInfoFiles* files);

}  // namespace render

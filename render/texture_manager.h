#pragma once
#include <cstdint>

namespace render {

using TextureHandle = int32_t;  // -1 none
using DeviceTextureId = int32_t;
constexpr TextureHandle kNoTexture = -1;

void createDefaultTexture();
void releaseDefaultTexture();
void clearTextureManager();
// Steps the animated textures by the frame time, once per frame.
void updateAnimatedTextures(float frameTime);
// A handle for the named texture; handles start at 1 and are never reused.
TextureHandle acquireTexture(const char16_t* name);

struct TextureRecord;

// Until the texture manager lands, only records of textures made in memory
// (the font atlases) exist.
class TextureManager {
 public:
  // A record holding the device texture, named "%s%ld" from the prefix and
  // the number; the new handle, or -1.
  TextureHandle registerGeneratedTexture(const char16_t* prefix, int32_t number, DeviceTextureId texture);
};
TextureManager& gTextureManager();
// The record of a handle; null when there is none.
TextureRecord* textureAt(TextureHandle handle);
// Drops one reference; the caller's handle becomes -1 (-1 itself is left alone).
void releaseTexture(TextureHandle* handle);
// Every texture loads again on its next use; deviceGone when the device was re-created.
void reloadAllTextures(bool deviceGone);

}  // namespace render

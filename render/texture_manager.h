#pragma once
#include <cstdint>

namespace render {

using TextureHandle = int32_t;  // -1 none
constexpr TextureHandle kNoTexture = -1;

void createDefaultTexture();
void releaseDefaultTexture();
void clearTextureManager();
// Steps the animated textures by the frame time, once per frame.
void updateAnimatedTextures(float frameTime);
// A handle for the named texture; handles start at 1 and are never reused.
TextureHandle acquireTexture(const char16_t* name);
void releaseTexture(TextureHandle handle);
// The handle of the record named so (one more reference), or a new record
// with the next handle; loads nothing.
TextureHandle acquireTexture(const char16_t* name, uint8_t environment, int32_t memoryPool);

}  // namespace render

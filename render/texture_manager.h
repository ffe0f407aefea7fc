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
TextureHandle acquireTexture(const char16_t* name, uint8_t environment = 0, int32_t memoryPool = 0);
// Drops one reference; the caller's handle becomes -1 (-1 itself is left alone).
void releaseTexture(TextureHandle* handle);
struct TextureRecord;
// The record of a handle; null for -1 and for a handle without a record.
TextureRecord* textureAt(TextureHandle handle);
// Every texture loads again on its next use; deviceGone when the device was re-created.
void reloadAllTextures(bool deviceGone);

}  // namespace render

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
void releaseTexture(TextureHandle handle);

}  // namespace render

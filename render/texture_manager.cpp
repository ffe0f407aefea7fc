#include "render/texture_manager.h"

#include "core/call_trace.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}
void updateAnimatedTextures(float frameTime) { core::recordCallf("updateAnimatedTextures %g", frameTime); }
void releaseTexture(TextureHandle* handle) {
  if (!handle || *handle == kNoTexture) return;
  core::recordCallf("releaseTexture %d", *handle);
  *handle = kNoTexture;
}
void reloadAllTextures(bool deviceGone) { core::recordCallf("reloadAllTextures %d", deviceGone ? 1 : 0); }

}  // namespace render

#include "render/texture_manager.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}
void updateAnimatedTextures(float frameTime) { core::recordCallf("updateAnimatedTextures %g", frameTime); }
TextureHandle acquireTexture(const char16_t* name, uint8_t, int32_t) {
  static TextureHandle next = 1;
  const TextureHandle handle = next++;
  core::recordCallf("acquireTexture %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), handle);
  return handle;
}

void releaseTexture(TextureHandle* handle) {
  if (!handle || *handle == kNoTexture) return;
  core::recordCallf("releaseTexture %d", *handle);
  *handle = kNoTexture;
}
TextureRecord* textureAt(TextureHandle) { return nullptr; }
void reloadAllTextures(bool deviceGone) { core::recordCallf("reloadAllTextures %d", deviceGone ? 1 : 0); }

}  // namespace render

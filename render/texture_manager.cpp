#include "render/texture_manager.h"

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}
void updateAnimatedTextures(float frameTime) { core::recordCallf("updateAnimatedTextures %g", frameTime); }
TextureHandle acquireTexture(const char16_t* name) {
  static TextureHandle next = 1;
  const TextureHandle handle = next++;
  core::recordCallf("acquireTexture %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), handle);
  return handle;
}

void releaseTexture(TextureHandle handle) { core::recordCallf("releaseTexture %d", handle); }

// Until the manager lands every acquisition is a new record.
TextureHandle acquireTexture(const char16_t* name, uint8_t environment, int32_t memoryPool) {
  static TextureHandle next = 0;
  const TextureHandle handle = ++next;
  core::recordCallf("acquireTexture %s %d %d -> %d", platform::utf16ToUtf8(name ? name : u"").c_str(), environment,
                    memoryPool, handle);
  return handle;
}

}  // namespace render

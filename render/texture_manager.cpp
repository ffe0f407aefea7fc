#include "render/texture_manager.h"

#include <map>

#include "core/call_trace.h"
#include "platform/system/utf8.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}
void updateAnimatedTextures(float frameTime) { core::recordCallf("updateAnimatedTextures %g", frameTime); }
namespace {
TextureHandle gNextHandle = 1;  // shared by every way of making a record
std::map<TextureHandle, DeviceTextureId>& generatedImages() {
  static std::map<TextureHandle, DeviceTextureId> images;
  return images;
}
}  // namespace

TextureHandle acquireTexture(const char16_t* name) {
  const TextureHandle handle = gNextHandle++;
  core::recordCallf("acquireTexture %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), handle);
  return handle;
}

TextureHandle registerGeneratedTexture(const char16_t* prefix, int32_t number, DeviceTextureId deviceTexture) {
  const TextureHandle handle = gNextHandle++;
  core::recordCallf("registerGeneratedTexture %s%d %d %d", platform::utf16ToUtf8(prefix ? prefix : u"").c_str(),
                    number, deviceTexture, handle);
  generatedImages()[handle] = deviceTexture;
  return handle;
}

DeviceTextureId generatedTextureImage(TextureHandle handle) {
  const auto it = generatedImages().find(handle);
  return it == generatedImages().end() ? -1 : it->second;
}

void releaseTexture(TextureHandle* handle) {
  if (!handle || *handle == kNoTexture) return;
  core::recordCallf("releaseTexture %d", *handle);
  generatedImages().erase(*handle);
  *handle = kNoTexture;
}
void reloadAllTextures(bool deviceGone) { core::recordCallf("reloadAllTextures %d", deviceGone ? 1 : 0); }

}  // namespace render

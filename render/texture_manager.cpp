#include "render/texture_manager.h"

#include <map>
#include <memory>

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "render/texture_record.h"

namespace render {

// No textures are loaded until the texture manager lands.
void createDefaultTexture() {}
void releaseDefaultTexture() {}
void clearTextureManager() {}
void updateAnimatedTextures(float frameTime) { core::recordCallf("updateAnimatedTextures %g", frameTime); }
namespace {
TextureHandle gNextHandle = 1;  // shared by every way of making a record
std::map<TextureHandle, std::unique_ptr<TextureRecord>>& generatedRecords() {
  static std::map<TextureHandle, std::unique_ptr<TextureRecord>> records;
  return records;
}
}  // namespace

TextureHandle acquireTexture(const char16_t* name) {
  const TextureHandle handle = gNextHandle++;
  core::recordCallf("acquireTexture %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), handle);
  return handle;
}

TextureManager& gTextureManager() {
  static TextureManager manager;
  return manager;
}

TextureHandle TextureManager::registerGeneratedTexture(const char16_t* prefix, int32_t number,
                                                       DeviceTextureId texture) {
  const TextureHandle handle = gNextHandle++;
  core::recordCallf("registerGeneratedTexture %s%d %d %d", platform::utf16ToUtf8(prefix ? prefix : u"").c_str(),
                    number, texture, handle);
  auto record = std::make_unique<TextureRecord>();
  record->handle = handle;
  record->generated = 1;
  record->alphaMode = 3;  // blend
  record->imageTexture = texture;
  generatedRecords()[handle] = std::move(record);
  return handle;
}

TextureRecord* textureAt(TextureHandle handle) {
  const auto it = generatedRecords().find(handle);
  return it == generatedRecords().end() ? nullptr : it->second.get();
}

void releaseTexture(TextureHandle* handle) {
  if (!handle || *handle == kNoTexture) return;
  core::recordCallf("releaseTexture %d", *handle);
  generatedRecords().erase(*handle);
  *handle = kNoTexture;
}
void reloadAllTextures(bool deviceGone) { core::recordCallf("reloadAllTextures %d", deviceGone ? 1 : 0); }

}  // namespace render

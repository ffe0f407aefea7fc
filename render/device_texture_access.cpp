// The font atlas's device texture: made as an entry of the device-texture
// table and locked and unlocked by its id.
#include <algorithm>

#include "core/ptr_array.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
using platform::HResult;
using platform::d3d9::FAILED;

bool D3D9Renderer::createFontTexture(DeviceTextureId* out) {
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return false;
  }
  const DeviceTextureId id = ++deviceTextureCounter;
  d3d9::Texture9* texture = nullptr;
  if (const HResult r =
          device->createTexture(512, 512, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED, &texture, nullptr);
      FAILED(r) || !texture) {
    logD3dError(D3dCallSite::CreateFontTexture, r);
    return false;
  }
  static constexpr char16_t kName[] = u"fontCache";
  auto* record = new DeviceTextureRecord;
  record->name = new char16_t[std::size(kName)];
  std::copy(std::begin(kName), std::end(kName), record->name);
  record->texture = texture;
  record->references = 1;
  record->id = id;
  core::setPtrArrayAt(deviceTextures, static_cast<uint32_t>(id), record);
  if (out) *out = id;
  return true;
}

void* D3D9Renderer::lockFontTexture(DeviceTextureId id, bool discard) {
  DeviceTextureRecord* record = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!record || !record->texture) {
    logD3dFailure(D3dCallSite::LockFontTextureMissing);
    return nullptr;
  }
  d3d9::LockedRect locked{};
  if (const HResult r = record->texture->lockRect(0, &locked, nullptr, discard ? d3d9::D3DLOCK_DISCARD : 0);
      FAILED(r)) {
    logD3dError(D3dCallSite::LockFontTexture, r);
    return nullptr;
  }
  return locked.bits;
}

void D3D9Renderer::unlockFontTexture(DeviceTextureId id) {
  DeviceTextureRecord* record = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!record || !record->texture) return;
  if (const HResult r = record->texture->unlockRect(0); FAILED(r)) logD3dError(D3dCallSite::UnlockFontTexture, r);
}

}  // namespace render

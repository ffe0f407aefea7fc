// Texels of device textures by id (the world map's picture, the font
// atlas) and whole-entry operations of the device-texture table.
#include "core/ptr_array.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
using platform::HResult;
using platform::d3d9::FAILED;

namespace {

template <class Table>
auto* entryAt(Table& table, DeviceTextureId id) {
  // The sign is checked before the cast, as an id of -1 would otherwise turn into index
  // 4294967295.
  return id >= 0 ? core::ptrArrayAt(table, static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace

// Locks the whole top level and returns its texels; after a non-null result the caller must call
// unlockDeviceTexture. A width or height of 0 matches any size: for a 256x128 texture, 256 and 0
// pass, while 512 and 0 return null without a log line.
void* D3D9Renderer::lockDeviceTexture(DeviceTextureId id, uint32_t width, uint32_t height) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry || !entry->texture) {
    logD3dFailure(D3dCallSite::DeviceTextureMissing);
    return nullptr;
  }
  d3d9::SurfaceDesc top{};
  if (const HResult r = entry->texture->getLevelDesc(0, &top); FAILED(r)) {
    logD3dError(D3dCallSite::LockDeviceTexture, r);
    return nullptr;
  }
  // A caller that names a size gets the texture only when it has that size.
  if ((width > 0 && width != top.width) || (height >= 1 && height != top.height)) return nullptr;
  d3d9::LockedRect locked{};
  // By default a lock on video memory can hold a system-wide critical section; this flag avoids
  // that, so a long lock does not stall the display.
  if (const HResult r = entry->texture->lockRect(0, &locked, nullptr, d3d9::D3DLOCK_NOSYSLOCK); FAILED(r)) {
    logD3dError(D3dCallSite::LockDeviceTexture, r);
    return nullptr;
  }
  return locked.bits;
}

void D3D9Renderer::unlockDeviceTexture(DeviceTextureId id) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry || !entry->texture) return;
  if (const HResult r = entry->texture->unlockRect(0); FAILED(r)) logD3dError(D3dCallSite::UnlockDeviceTexture, r);
}

// On any failure the outputs stay as they were and nothing is logged, so callers should set them
// beforehand. Either pointer may be null.
void D3D9Renderer::deviceTextureSize(DeviceTextureId id, uint32_t* width, uint32_t* height) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry || !entry->texture) return;
  d3d9::SurfaceDesc top{};
  if (FAILED(entry->texture->getLevelDesc(0, &top))) return;
  if (width) *width = top.width;
  if (height) *height = top.height;
}

void* D3D9Renderer::lockFontTexture(DeviceTextureId id, bool discard) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry || !entry->texture) {
    logD3dFailure(D3dCallSite::LockFontTextureMissing);
    return nullptr;
  }
  d3d9::LockedRect locked{};
  // With discard the old texels are lost, so the caller must write the whole level again. Direct3D
  // 9 accepts that flag only for dynamic textures.
  if (const HResult r = entry->texture->lockRect(0, &locked, nullptr, discard ? d3d9::D3DLOCK_DISCARD : 0); FAILED(r)) {
    logD3dError(D3dCallSite::LockFontTexture, r);
    return nullptr;
  }
  return locked.bits;
}

// A missing entry is passed over silently here; lockFontTexture has already logged it.
void D3D9Renderer::unlockFontTexture(DeviceTextureId id) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry || !entry->texture) return;
  if (const HResult r = entry->texture->unlockRect(0); FAILED(r)) logD3dError(D3dCallSite::UnlockFontTexture, r);
}

// Unlike the other calls, this accepts an entry without a texture, whose record and name still
// have to be freed.
void D3D9Renderer::destroyDeviceTexture(DeviceTextureId id) {
  DeviceTextureRecord* entry = entryAt(deviceTextures, id);
  if (!entry) return;
  // The slot is emptied rather than removed, so the ids of all other textures stay valid.
  deviceTextures.items[id] = nullptr;
  delete[] entry->name;
  // Gives up the table's reference; the texture itself lives on while something else, such as a
  // device binding, still holds one.
  if (entry->texture) entry->texture->release();
  delete entry;
}

}  // namespace render

/*
 * Decodes an image file through a scratch Direct3D texture and copies its pixels into an ImageMap
 * that needs no device afterwards. The loader finds the file, readImage turns it into a texture,
 * and copyPixels moves level 0 into the map. Failures travel as result codes to one place at the
 * end, which empties the map and shows the error. A map that already holds pixels is never
 * reloaded, so it has to be freed before another image can go into it.
 */
#include "world/images/image_map.h"

#include <cstring>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_texture_file.h"
#include "world/images/reference_device.h"

namespace world {

namespace {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;

// The map's sizes are 16-bit: a larger image is refused, never cut.
constexpr uint32_t kLargestSide = 0xFFFF;

// The file's recorded size, then the texture at that size (one level,
// A8R8G8B8, scratch pool, default filters, no colour key).
d3d9::HResult readImage(const core::DataFileRef& ref, d3d9::Device9* device, d3dx::ImageInfo& info,
                        d3d9::Texture9** texture) {
  using namespace d3dx;
  if (ref.source == core::kDataFileLoose) {
    const char* path = ref.dataFileNarrowPath();
    if (!path) return d3d9::D3DERR_NOTFOUND;
    d3d9::HResult r = getImageInfoFromFile(path, &info);
    if (d3d9::FAILED(r)) return r;
    // Tested on the header's size, before any memory is spent on decoding.
    if (info.width > kLargestSide || info.height > kLargestSide) return d3d9::D3DERR_INVALIDCALL;
    // The NONPOW2 sizes keep the file's own measures; plain D3DX_DEFAULT would round a 100 x 60
    // image up to 128 x 64 and shift every sample position.
    return createTextureFromFileEx(device, path, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                   d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                   nullptr, texture);
  }
  if (ref.source != core::kDataFileArchive) return d3d9::D3DERR_NOTFOUND;
  uint32_t size = 0;
  uint8_t* bytes = ref.readDataFileBytes(&size);
  if (!bytes) return d3dx::D3DXERR_INVALIDDATA;
  d3d9::HResult r = getImageInfoFromFileInMemory(bytes, size, &info);
  // From here on failures are carried in r instead of returned, so that the bytes are freed below
  // on every path.
  if (d3d9::SUCCEEDED(r) && (info.width > kLargestSide || info.height > kLargestSide)) r = d3d9::D3DERR_INVALIDCALL;
  if (d3d9::SUCCEEDED(r)) {
    r = createTextureFromFileInMemoryEx(device, bytes, size, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                        d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        nullptr, nullptr, texture);
  }
  ref.freeDataFileBytes(bytes);
  return r;
}

// Level 0 row by row into the map.
d3d9::HResult copyPixels(ImageMap& map, d3d9::Texture9* texture, uint32_t width, uint32_t height) {
  d3d9::LockedRect locked;
  const d3d9::HResult r = texture->lockRect(0, &locked, nullptr, d3d9::D3DLOCK_READONLY);
  if (d3d9::FAILED(r)) return r;
  // Filled apart from the map, which changes only after the lock has succeeded and the rows are
  // copied.
  auto pixels = std::make_unique<uint32_t[]>(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    // The pitch can exceed width x 4 because rows may be padded, so source and target advance by
    // different steps. The offsets are computed in size_t: at the largest size the byte count does
    // not fit 32 bits.
    std::memcpy(pixels.get() + size_t{y} * width,
                static_cast<const uint8_t*>(locked.bits) + size_t{y} * static_cast<size_t>(locked.pitch),
                size_t{width} * 4);
  }
  texture->unlockRect(0);
  map.pixels = std::move(pixels);
  map.width = static_cast<uint16_t>(width);
  map.height = static_cast<uint16_t>(height);
  map.formatCode = kImageFormatA8R8G8B8;
  return d3d9::D3D_OK;
}

}  // namespace

bool loadImageMap(ImageMap& map, uint32_t kind, const char16_t* name) {
  if (map.pixels) return true;
  // The scratch texture is made on a reference device of the call's own, so
  // no renderer is needed; without one the loader's failure is reported.
  ReferenceDevice reference;
  reference.open();
  return loadImageMap(map, kind, name, reference.device());
}

bool loadImageMap(ImageMap& map, uint32_t kind, const char16_t* name, d3d9::Device9* device) {
  // Tested here as well, since callers with a device of their own come in directly.
  if (map.pixels) return true;
  const char16_t* shown = name ? name : u"";
  // A null name or an unknown kind skips the lookup and reaches the error report with this code.
  d3d9::HResult r = d3d9::D3DERR_NOTFOUND;
  d3dx::ImageInfo info;
  d3d9::Texture9* texture = nullptr;
  if (name && (kind == kEntityImage || kind == kEnvironmentImage)) {
    core::DataFileRef* ref = core::gGameFileSystem().findTextureFile(name, kind == kEnvironmentImage);
    r = readImage(*ref, device, info, &texture);
    // The reference is given back whether or not the read succeeded; the texture does not need it.
    ref->releaseDataFileRef();
  }
  if (d3d9::SUCCEEDED(r)) {
    d3d9::SurfaceDesc loaded;
    r = texture->getLevelDesc(0, &loaded);
    if (d3d9::SUCCEEDED(r)) {
      if (loaded.width != info.width || loaded.height != info.height) {
        // A resize is only logged; the map then takes the loaded size, not the file's.
        core::gLog().debugPrint(u"ARRGH!\nD3DX has unhelpfully resized %s!\nOriginal(%ldx%ld)  Loaded(%ldx%ld)", shown,
                                static_cast<int32_t>(info.width), static_cast<int32_t>(info.height),
                                static_cast<int32_t>(loaded.width), static_cast<int32_t>(loaded.height));
      }
      // The limit is tested again on the loaded size, which is the one cut to 16 bits in the map.
      r = loaded.width > kLargestSide || loaded.height > kLargestSide
              ? d3d9::D3DERR_INVALIDCALL
              : copyPixels(map, texture, loaded.width, loaded.height);
    }
    texture->release();
  }
  if (d3d9::FAILED(r)) {
    // Brings size and format back to zero along with the pixels, so a failed map reads as empty.
    freeImageMap(map);
    core::showDxErrorBox(r, u"Loading texture <%s> failed", shown);
    return false;
  }
  return true;
}

void freeImageMap(ImageMap& map) {
  map.pixels.reset();
  map.width = 0;
  map.height = 0;
  map.formatCode = 0;
}

}  // namespace world

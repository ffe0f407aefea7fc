/*
 * Loads an image file into a chain of ImageMaps, one for each level of the decoded texture.
 * loadImagePixelsFromFile looks the file up by name and hands it to loadImagePixels, which decodes
 * it on a short-lived reference device, frees the chain's old content and has copyLevels fill it
 * again. The chain owns its level array, and freeImageMipChain is the one place that gives it up,
 * for reloads, failed copies and destruction alike.
 */
#include "world/images/image_mip_chain.h"

#include <cstring>
#include <vector>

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

template <class T>
void releaseObject(T*& object) {
  if (object) object->release();
  // Nulled so that the caller's pointer cannot be released twice.
  object = nullptr;
}

d3d9::HResult createTexture(d3d9::Device9* device, const core::DataFileRef& file, d3dx::ImageInfo* info,
                            d3d9::Texture9** texture) {
  using namespace d3dx;
  std::vector<uint8_t> bytes;
  if (file.source == core::kDataFileArchive) {
    uint32_t size = 0;
    uint8_t* data = file.readDataFileBytes(&size);
    if (!data) return D3DXERR_INVALIDDATA;
    // Copied so that the file's buffer can be freed at once; the vector then cleans up on every
    // path out.
    bytes.assign(data, data + size);
    file.freeDataFileBytes(data);
    // D3DX_DEFAULT sizes are rounded up to powers of two, so a 100 x 60 file becomes 128 x 64. One
    // level is asked for, so the chain normally ends up with a single map.
    return createTextureFromFileInMemoryEx(device, bytes.data(), static_cast<uint32_t>(bytes.size()), D3DX_DEFAULT,
                                           D3DX_DEFAULT, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SCRATCH,
                                           D3DX_DEFAULT, D3DX_FILTER_BOX, 0, info, nullptr, texture);
  }
  // A source that is neither archive nor loose gets a null path and ends as not found.
  const char* path = file.source == core::kDataFileLoose ? file.dataFileNarrowPath() : nullptr;
  if (!path) return d3d9::D3DERR_NOTFOUND;
  return createTextureFromFileEx(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, d3d9::D3DFMT_A8R8G8B8,
                                 d3d9::D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_FILTER_BOX, 0, info, nullptr, texture);
}

bool copyLevels(ImageMipChain& chain, d3d9::Texture9* texture) {
  const uint32_t count = texture->getLevelCount();
  d3d9::SurfaceDesc top{};
  texture->getLevelDesc(0, &top);
  // Array and count are stored before any level is filled, so that after a failure halfway the
  // caller can free the chain; levels not reached are still empty maps.
  chain.levels = new ImageMap[count];
  chain.levelCount = count;
  chain.formatCode = imageFormatCode(top.format);
  for (uint32_t level = 0; level < count; ++level) {
    d3d9::SurfaceDesc d{};
    d3d9::LockedRect locked{};
    // The sizes are checked before the lock, so the early return leaves no level locked.
    if (d3d9::FAILED(texture->getLevelDesc(level, &d)) || d.width > 0xFFFF || d.height > 0xFFFF ||
        d3d9::FAILED(texture->lockRect(level, &locked, nullptr, d3d9::D3DLOCK_READONLY))) {
      return false;
    }
    auto pixels = std::make_unique<uint32_t[]>(size_t{d.width} * d.height);
    for (uint32_t y = 0; y < d.height; ++y) {
      // Copies only the visible pixels of each row; the pitch may include padding, which the map
      // does not keep.
      std::memcpy(pixels.get() + size_t{y} * d.width,
                  static_cast<const uint8_t*>(locked.bits) + size_t{y} * static_cast<size_t>(locked.pitch),
                  size_t{d.width} * 4);
    }
    texture->unlockRect(level);
    ImageMap& map = chain.levels[level];
    map.width = static_cast<uint16_t>(d.width);
    map.height = static_cast<uint16_t>(d.height);
    map.pixels = std::move(pixels);
    map.formatCode = chain.formatCode;
  }
  return true;
}

}  // namespace

ImageMipChain::~ImageMipChain() { freeImageMipChain(*this); }

uint32_t imageFormatCode(uint32_t format) {
  switch (format) {
    case d3d9::D3DFMT_R8G8B8: return kImageFormatR8G8B8;
    case d3d9::D3DFMT_A8R8G8B8: return kImageFormatArgb;
    case d3d9::D3DFMT_R5G6B5: return kImageFormatR5G6B5;
    case d3d9::D3DFMT_A1R5G5B5: return kImageFormatA1R5G5B5;
    case d3d9::D3DFMT_A4R4G4B4: return kImageFormatA4R4G4B4;
    case d3d9::D3DFMT_DXT1: return kImageFormatDxt1;
    case d3d9::D3DFMT_DXT3: return kImageFormatDxt3;
    case d3d9::D3DFMT_DXT5: return kImageFormatDxt5;
    // Formats without a code of their own share this one, so it cannot be turned back into a
    // format.
    default: return kImageFormatOther;
  }
}

bool loadImagePixelsFromFile(ImageMipChain& chain, const char16_t* name, uint32_t environment) {
  core::DataFileRef* file = core::gGameFileSystem().findTextureFile(name, environment != 0);
  // A missing file fails quietly here, while one that does not decode brings up the error box.
  if (file->source == core::kDataFileMissing) {
    file->releaseDataFileRef();
    return false;
  }
  const bool loaded = loadImagePixels(chain, file, environment);
  file->releaseDataFileRef();
  return loaded;
}

// The file stays the caller's to release. The last argument is not read, as the folder choice was
// already made in the lookup.
bool loadImagePixels(ImageMipChain& chain, const core::DataFileRef* file, uint32_t) {
  if (!file) return false;
  // The Direct3D object goes with the device: nothing is kept between calls.
  ReferenceDevice reference;
  // Without a device the load fails with no message and the chain keeps what it held.
  if (!reference.open()) return false;
  d3dx::ImageInfo info;
  d3d9::Texture9* texture = nullptr;
  const d3d9::HResult r = createTexture(reference.device(), *file, &info, &texture);
  // A success code without a texture counts as a failure too.
  if (d3d9::FAILED(r) || !texture) {
    core::showDxErrorBox(r, u"Loading texture <%s> failed", file->name);
    return false;
  }
  d3d9::SurfaceDesc top{};
  texture->getLevelDesc(0, &top);
  // Also true for any file whose sides are not powers of two, because of the rounding in
  // createTexture. It is only logged, and the levels keep the loaded size.
  if (top.width != info.width || top.height != info.height) {
    core::gLog().debugPrint(u"ARRGH!\nD3DX has unhelpfully resized %s!\nOriginal(%ldx%ld)  Loaded(%ldx%ld)", file->name,
                            info.width, info.height, top.width, top.height);
  }
  // The old levels go only once the new texture exists, so a failed decode leaves the chain
  // untouched. A failed copy after this point leaves it empty.
  freeImageMipChain(chain);
  const bool ok = copyLevels(chain, texture);
  if (!ok) freeImageMipChain(chain);
  releaseObject(texture);
  return ok;
}

void freeImageMipChain(ImageMipChain& chain) {
  if (chain.levels) {
    for (uint32_t i = chain.levelCount; i > 0; --i) freeImageMap(chain.levels[i - 1]);
    delete[] chain.levels;
  }
  // Cleared so that a second call, or the destructor after an explicit free, finds nothing to
  // delete.
  chain.levels = nullptr;
  chain.levelCount = 0;
  chain.formatCode = 0;
}

}  // namespace world

// The renderer's device-texture table: DDS images loaded from the texture
// folders and shared by file name, and the release of table entries.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/d3dx/d3dx_texture_file.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

using namespace platform::d3d9;
namespace d3dx = platform::d3dx;

namespace {

// The loop runs to n inclusive so that the terminator is copied too. The caller owns the array and
// frees it with delete[]; null means the allocation failed.
char16_t* copyName(const char16_t* text) {
  const size_t n = core::textLength(text);
  auto* copy = new (std::nothrow) char16_t[n + 1];
  if (copy) {
    for (size_t i = 0; i <= n; ++i) copy[i] = text[i];
  }
  return copy;
}

// The file's bytes from its archive or its loose path; false when it has none.
bool readFileBytes(const core::DataFileRef* file, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Archive bytes are copied into the vector and handed back to the file reference at once, so the
  // caller has just the vector to care for.
  if (file->source == core::kDataFileArchive) {
    uint32_t size = 0;
    uint8_t* data = file->readDataFileBytes(&size);
    if (!data) return false;
    bytes.assign(data, data + size);
    file->freeDataFileBytes(data);
    return true;
  }
  if (file->source != core::kDataFileLoose) return false;
  const char* path = file->dataFileNarrowPath();
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // D3DX takes 32-bit sizes, so a larger file is refused here before its size could be cut. An
  // empty file passes and is left to the image header check.
  return !in.bad() && bytes.size() <= UINT32_MAX;
}

// The texture side that the quality setting aims for, in texels; 0 means no limit and covers every
// setting other than 0, 1 and 2.
uint32_t qualityLimit() {
  switch (core::gConfig().getConfigInt(cfg::kTextureQuality)) {
    case 0: return 64;
    case 1: return 128;
    case 2: return 256;
    default: return 0;
  }
}

// The format of the file when it cannot be made in the asked one; 0 for none.
uint32_t fallbackFormat(uint32_t format) {
  // Each replacement has 16 bits per texel. DXT1 to DXT3 keep one bit of alpha, DXT4 and DXT5 keep
  // four, and R8G8B8 needs none.
  switch (format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3: return D3DFMT_A1R5G5B5;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return D3DFMT_A4R4G4B4;
    case D3DFMT_R8G8B8: return D3DFMT_X1R5G5B5;
    default: return 0;
  }
}

}  // namespace

// Takes over the caller's reference to the texture in every case: success stores it in the table,
// failure releases it. A caller must not release the texture after this call.
DeviceTextureId D3D9Renderer::addDeviceTexture(const char16_t* name, Texture9* texture) {
  // The counter moves on before anything can fail, so an id is not handed out twice and a failed
  // call leaves a gap.
  const DeviceTextureId id = ++deviceTextureCounter;
  auto* entry = new (std::nothrow) DeviceTextureRecord();
  if (!entry || !core::setPtrArrayAt(deviceTextures, static_cast<uint32_t>(id), entry)) {
    delete entry;
    texture->release();
    logD3dFailure(D3dCallSite::DeviceTextureEntry);
    return -1;
  }
  // The name is copied because callers pass short-lived text, such as the temporary string from
  // generatedName. If the copy fails, the entry stays nameless and sharedDeviceTexture passes over
  // it.
  entry->name = copyName(name);
  entry->texture = texture;
  // This one reference belongs to the caller, who gives it back through releaseDeviceTexture.
  entry->references = 1;
  entry->id = id;
  return id;
}

// Searches the table from the front, ignoring case and passing over slots emptied by a release. It
// does not count a reference; a caller that keeps the id must add one.
D3D9Renderer::DeviceTextureRecord* D3D9Renderer::sharedDeviceTexture(const char16_t* name) {
  for (uint32_t i = 0; i < deviceTextures.count; ++i) {
    DeviceTextureRecord* entry = deviceTextures.items[i];
    if (entry && entry->name && core::equalNoCase(entry->name, name)) return entry;
  }
  return nullptr;
}

// Resolves the file, shares an already loaded image of that name, or else picks format, size and
// pool and creates the texture. *file is both input and output: it may be exchanged for the
// fallback or a smaller image, and the old reference is then released, so the caller must go on
// with the new one.
DeviceTextureId D3D9Renderer::loadDeviceTexture(core::DataFileRef** file, uint32_t mipLevels, uint32_t cellsAcross,
                                                uint32_t cellsDown, uint8_t* squareCells, float* averageColour,
                                                const char16_t* fallbackName, uint32_t environment, uint32_t* width,
                                                uint32_t* height, uint32_t memoryPool, uint32_t pixelFormatCode) {
  if (!file) return -1;
  auto& fileSystem = core::gGameFileSystem();
  auto& config = core::gConfig();
  // The missing file's reference is given back before *file is overwritten by the fallback's,
  // since nothing else would hold it afterwards.
  if (!*file || (*file)->source == core::kDataFileMissing) {
    if (*file) (*file)->releaseDataFileRef();
    logD3dFailure(D3dCallSite::TextureFileMissing);
    *file = fileSystem.findTextureFile(fallbackName, environment != 0);
  }
  core::DataFileRef* ref = *file;
  // The fallback can be missing too, and then there is nothing to load.
  if (!ref || ref->source == core::kDataFileMissing) return -1;

  // A hit just adds a reference. The format, mip and pool arguments have no effect then, as the
  // image already exists, and the output arguments are not written.
  if (DeviceTextureRecord* shared = sharedDeviceTexture(ref->name)) {
    ++shared->references;
    return shared->id;
  }

  // The parts are kept for later, when the name of a smaller image may be built from them.
  char16_t folder[core::kPathSize], base[core::kPathSize], extension[core::kPathSize];
  core::splitPath(ref->name, folder, core::kPathSize, base, core::kPathSize, extension, core::kPathSize);
  if (!core::equalNoCase(extension, u".dds")) return -1;

  std::vector<uint8_t> bytes;
  d3dx::ImageInfo info;
  if (!readFileBytes(ref, bytes) ||
      FAILED(d3dx::getImageInfoFromFileInMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &info))) {
    return -1;
  }

  // The format is settled in steps, each overriding the one before: the file's own, the 16-bit
  // setting, then pixelFormatCode. Under the 16-bit setting formats other than the three listed
  // become unknown, which makes D3DX keep the file's format, so compressed images stay compressed.
  uint32_t format = info.format;
  if (config.getConfigInt(cfg::kKForce16BitTextures) != 0) {
    if (format == D3DFMT_R8G8B8 || format == D3DFMT_X8R8G8B8) {
      format = D3DFMT_R5G6B5;
    } else if (format == D3DFMT_A8R8G8B8) {
      format = D3DFMT_A4R4G4B4;
    } else {
      format = D3DFMT_UNKNOWN;
    }
  }
  // The codes come after the 16-bit setting so that they win over it: code 2 gives 32 bits even
  // when 16-bit textures are forced.
  if (pixelFormatCode == 1) format = D3DFMT_R5G6B5;
  if (pixelFormatCode == 2) format = D3DFMT_A8R8G8B8;

  if (direct3D) {
    // An unknown format is made as the file has it, so that is what is checked.
    const uint32_t checked = format == D3DFMT_UNKNOWN ? info.format : format;
    const auto adapter = static_cast<uint32_t>(config.getConfigInt(cfg::kAdapter));
    const HResult r =
        direct3D->checkDeviceFormat(adapter, D3DDEVTYPE_HAL, md3dpp.backBufferFormat, 0, D3DRTYPE_TEXTURE, checked);
    // A DXT5 image on an adapter without it becomes A4R4G4B4. A8R8G8B8 has no fallback, so the
    // load ends.
    if (r == D3DERR_NOTAVAILABLE) {
      format = fallbackFormat(checked);
      if (format == 0) return -1;
    } else if (FAILED(r)) {
      logD3dError(D3dCallSite::TextureFormatCheck, r);
      return -1;
    }
  }

  const uint32_t maxWidth = deviceCaps.maxTextureWidth, maxHeight = deviceCaps.maxTextureHeight;
  // A limit of zero is taken as unknown and skips the test.
  if (maxWidth && maxHeight && (info.width > maxWidth || info.height > maxHeight)) {
    char16_t smaller[core::kPathSize];
    // For rock.dds and limits of 4096 by 2048 this looks for rock_2048.dds in the same folder.
    core::formatString(smaller, core::kPathSize, u"%s%s_%ld%s", folder, base, std::min(maxWidth, maxHeight), extension);
    core::DataFileRef* other = fileSystem.findTextureFile(smaller, environment != 0);
    std::vector<uint8_t> otherBytes;
    d3dx::ImageInfo otherInfo;
    // The smaller image replaces the first only once its bytes and header have been read, so a
    // damaged one leaves the first in use.
    if (other->source != core::kDataFileMissing && readFileBytes(other, otherBytes) &&
        SUCCEEDED(d3dx::getImageInfoFromFileInMemory(otherBytes.data(), static_cast<uint32_t>(otherBytes.size()),
                                                     &otherInfo))) {
      // Reference, bytes and header change together, because everything below reads all three.
      ref->releaseDataFileRef();
      *file = ref = other;
      bytes.swap(otherBytes);
      info = otherInfo;
    } else {
      other->releaseDataFileRef();
    }
  }

  uint32_t skipped = 0;
  if (const uint32_t limit = qualityLimit(); limit != 0 && info.mipLevels >= 2) {
    uint32_t w = info.width, h = info.height;
    // Both sides must exceed the limit, and one level must remain. With a limit of 128, a 1024 by
    // 512 image goes to 512 by 256 and 256 by 128, where the height stops the loop with two levels
    // skipped.
    while (w > limit && h > limit && skipped + 1 < info.mipLevels) {
      w /= 2;
      h /= 2;
      ++skipped;
    }
  }

  // Memory pool codes other than 1 and 2 keep the managed pool.
  uint32_t pool = D3DPOOL_MANAGED;
  if (memoryPool == 1) pool = D3DPOOL_SYSTEMMEM;
  if (memoryPool == 2) pool = D3DPOOL_SCRATCH;

  // D3DX takes the number of levels to skip packed into the mip filter argument.
  const uint32_t mipFilter =
      skipped ? d3dx::D3DX_SKIP_DDS_MIP_LEVELS(skipped, d3dx::D3DX_FILTER_NONE) : d3dx::D3DX_FILTER_NONE;
  Texture9* texture = nullptr;
  const HResult made = d3dx::createTextureFromFileInMemoryEx(
      device, bytes.data(), static_cast<uint32_t>(bytes.size()), d3dx::D3DX_DEFAULT, d3dx::D3DX_DEFAULT, mipLevels, 0,
      format, pool, d3dx::D3DX_FILTER_NONE, mipFilter, 0, nullptr, nullptr, &texture);
  if (FAILED(made) || !texture) {
    logD3dError(D3dCallSite::CreateTextureFromFile, made);
    core::showDxErrorBox(made, u"Loading texture <%s> failed", ref->name);
    return -1;
  }
  // This only warns; the texture is used all the same.
  if (!core::isPowerOfTwo(info.width) || !core::isPowerOfTwo(info.height) || !core::isPowerOfTwo(info.depth)) {
    core::showErrorBox(u"Error - texture <%s> is not a power of 2! %ldx%ldx%ld", ref->name, info.width, info.height,
                       info.depth);
  }
  // The created top level is asked for its size because it can differ from the header's. The cell
  // test and the returned size use this one.
  SurfaceDesc top{};
  texture->getLevelDesc(0, &top);
  if (top.width != info.width || top.height != info.height) {
    core::gLog().debugPrint(u"ARRGH!\nD3DX has unhelpfully resized %s down!\nOriginal(%ldx%ld)  Loaded(%ldx%ld)",
                            ref->name, info.width, info.height, top.width, top.height);
  }
  // A 256 by 128 image of 4 by 2 cells has cells of 64 by 64 and counts as square. Zero cells
  // count as one, which also keeps the division valid.
  if (squareCells) {
    const uint32_t across = cellsAcross ? cellsAcross : 1, down = cellsDown ? cellsDown : 1;
    *squareCells = top.width / across == top.height / down;
  }
  if (averageColour) {
    Surface9* smallest = nullptr;
    // The last mip level has already been averaged down from the image, so reading its few texels
    // is enough. getSurfaceLevel adds a reference, hence the release.
    if (SUCCEEDED(texture->getSurfaceLevel(texture->getLevelCount() - 1, &smallest)) && smallest) {
      surfaceColour(smallest, averageColour);
      smallest->release();
    } else {
      logD3dFailure(D3dCallSite::TextureAverageColour);
    }
  }
  if (width) *width = top.width;
  if (height) *height = top.height;
  return addDeviceTexture(ref->name, texture);
}

// Loads an image as 32-bit ARGB in the managed pool whatever the settings say; the unnamed
// parameters are ignored. The caller's file reference is neither exchanged nor released.
DeviceTextureId D3D9Renderer::loadDeviceTextureArgb(core::DataFileRef* file, const char16_t*, float,
                                                    uint32_t environment, uint32_t* width, uint32_t* height, uint32_t,
                                                    uint32_t, uint32_t) {
  if (!file) return -1;
  // The lookup goes by name alone, so an image that loadDeviceTexture made in another format is
  // shared as it is.
  if (DeviceTextureRecord* shared = sharedDeviceTexture(file->name)) {
    ++shared->references;
    SurfaceDesc top{};
    if (shared->texture && SUCCEEDED(shared->texture->getLevelDesc(0, &top))) {
      if (width) *width = top.width;
      if (height) *height = top.height;
    }
    return shared->id;
  }
  core::DataFileRef* found = core::gGameFileSystem().findTextureFile(file->name, environment != 0);
  std::vector<uint8_t> bytes;
  const bool readable = found->source != core::kDataFileMissing && readFileBytes(found, bytes);
  // The reference found here is this function's own. It is released before the result is tested,
  // so that both outcomes give it back.
  found->releaseDataFileRef();
  if (!readable) {
    logD3dFailure(D3dCallSite::ArgbTextureMissing);
    return -1;
  }
  Texture9* texture = nullptr;
  const HResult made = d3dx::createTextureFromFileInMemoryEx(
      device, bytes.data(), static_cast<uint32_t>(bytes.size()), d3dx::D3DX_DEFAULT, d3dx::D3DX_DEFAULT, 0, 0,
      D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, d3dx::D3DX_FILTER_NONE, d3dx::D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture);
  if (FAILED(made) || !texture) {
    logD3dError(D3dCallSite::CreateArgbTexture, made);
    return -1;
  }
  SurfaceDesc top{};
  texture->getLevelDesc(0, &top);
  if (width) *width = top.width;
  if (height) *height = top.height;
  // Stored under the requested name, the one the lookup above compares, so the next request finds
  // it.
  return addDeviceTexture(file->name, texture);
}

// Gives back one reference and sets the caller's id to -1, even while others still hold the
// texture. With two references the first call only counts down to one; the second destroys the
// entry. Null, -1 and ids without an entry do nothing.
void D3D9Renderer::releaseDeviceTexture(DeviceTextureId* id) {
  if (!id || *id == -1) return;
  DeviceTextureRecord* entry = *id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(*id)) : nullptr;
  if (!entry) return;
  *id = -1;
  if (--entry->references > 0) return;
  // The slot is emptied before the entry is deleted, so the table never points to freed memory and
  // a search skips it.
  deviceTextures.items[entry->id] = nullptr;
  delete[] entry->name;
  if (entry->texture) entry->texture->release();
  delete entry;
}

void D3D9Renderer::clearTextureTables() {
  core::freeArrayStorage(deviceTextures);
  core::freeArrayStorage(depthSurfaces);
}

}  // namespace render

// Texture copies and the player's body texture: equipped items' wear
// textures painted into their regions of the texture the player's model is
// drawn with, composed in a system-memory copy.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ptr_array.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace render {

namespace d3d9 = platform::d3d9;
using platform::HResult;
using platform::d3d9::FAILED;

namespace {

// Null until installPlayerBodySource is called. It writes the handle of the player's texture and
// returns false when there is no player.
PlayerBodySource gPlayerBodySource = nullptr;

// How a format is laid out: bytes per unit, and the unit's side in texels
// (4 for the block formats).
struct FormatLayout {
  uint32_t unitBytes = 0;
  uint32_t unitSide = 1;
};

// The block formats store 4 x 4 texels in 8 or 16 bytes. For the others a depth below 8 bits gives
// 0 bytes per unit, which both copy functions refuse.
FormatLayout formatLayout(uint32_t format) {
  switch (format) {
    case d3d9::D3DFMT_DXT1: return {8, 4};
    case d3d9::D3DFMT_DXT2:
    case d3d9::D3DFMT_DXT3:
    case d3d9::D3DFMT_DXT4:
    case d3d9::D3DFMT_DXT5: return {16, 4};
    default: return {formatBitsPerPixel(format) / 8, 1};
  }
}

// Rounds up, because a small level still fills a whole block: 2 texels with side 4 give (2 + 3) /
// 4 = 1 unit.
uint32_t unitsOf(uint32_t texels, uint32_t side) { return (texels + side - 1) / side; }

// A texel rectangle as whole units, clipped to a surface of w x h units.
d3d9::Rect unitRect(const d3d9::Rect* rect, uint32_t side, uint32_t w, uint32_t h) {
  // Without a rectangle the whole surface is meant.
  if (!rect) return {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  const auto down = [side](int32_t v) { return v < 0 ? 0 : v / static_cast<int32_t>(side); };
  const auto up = [side](int32_t v) {
    return v < 0 ? 0 : (v + static_cast<int32_t>(side) - 1) / static_cast<int32_t>(side);
  };
  // The start rounds down and the end rounds up, so each block touched is included: texels 5 to 9
  // with side 4 become units 1 to 3, with the end exclusive.
  d3d9::Rect r{down(rect->left), down(rect->top), up(rect->right), up(rect->bottom)};
  r.right = std::min(r.right, static_cast<int32_t>(w));
  r.bottom = std::min(r.bottom, static_cast<int32_t>(h));
  // A rectangle beyond the surface collapses to an empty one here, and copySurfaceScaled then
  // returns before locking.
  r.left = std::min(r.left, r.right);
  r.top = std::min(r.top, r.bottom);
  return r;
}

// The code is matched against the region argument of setPlayerBodyTexture; right and bottom are
// exclusive.
struct BodyRegion {
  int32_t code, left, top, right, bottom;
};
// In texels of a 1024 x 1024 body texture.
constexpr BodyRegion kBodyRegions[] = {
    {1, 0, 365, 512, 686},  {2, 315, 0, 1024, 364},     {7, 0, 0, 291, 396},
    {8, 0, 697, 408, 1024}, {11, 597, 564, 1024, 1024},
};

// Rounds to the nearest texel, halves upward: 365 on a texture of 512 is 182.5 and becomes 183, on
// one of 256 it is 91.25 and becomes 91.
int32_t scaledCoordinate(int32_t v, uint32_t size) {
  return static_cast<int32_t>(std::floor(static_cast<double>(v) * size / 1024.0 + 0.5));
}

}  // namespace

void installPlayerBodySource(PlayerBodySource source) { gPlayerBodySource = source; }

// Copies level by level without scaling, so the destination needs the same format, the same sizes
// and at least as many levels as the source. The first mismatch or failed call is logged and ends
// the copy; levels already done stay copied.
void copyTextureLevels(d3d9::Texture9* source, d3d9::Texture9* destination) {
  if (!source || !destination) {
    logD3dFailure(D3dCallSite::CopyTextureMissing);
    return;
  }
  const uint32_t levels = source->getLevelCount();
  for (uint32_t level = 0; level < levels; ++level) {
    d3d9::SurfaceDesc from{}, to{};
    if (const HResult r = source->getLevelDesc(level, &from); FAILED(r))
      return logD3dError(D3dCallSite::CopyTextureLevel, r);
    if (const HResult r = destination->getLevelDesc(level, &to); FAILED(r)) {
      return logD3dError(D3dCallSite::CopyTextureLevel, r);
    }
    const FormatLayout layout = formatLayout(from.format);
    // A level of another shape would be written past its end.
    if (to.width != from.width || to.height != from.height || to.format != from.format || layout.unitBytes == 0) {
      return logD3dFailure(D3dCallSite::CopyTextureLevel);
    }
    d3d9::LockedRect in{}, out{};
    if (const HResult r = source->lockRect(level, &in, nullptr, d3d9::D3DLOCK_READONLY | d3d9::D3DLOCK_NOSYSLOCK);
        FAILED(r)) {
      return logD3dError(D3dCallSite::CopyTextureLevel, r);
    }
    if (const HResult r = destination->lockRect(level, &out, nullptr, d3d9::D3DLOCK_NOSYSLOCK); FAILED(r)) {
      // The source is already locked at this point and must not stay so when the destination can't
      // be locked.
      source->unlockRect(level);
      return logD3dError(D3dCallSite::CopyTextureLevel, r);
    }
    // The pitch may be larger than the row's data and differ between the two textures, so each row
    // is copied on its own. A DXT1 level of 256 x 256 has 64 rows of 64 * 8 = 512 bytes.
    const uint32_t rowBytes = unitsOf(from.width, layout.unitSide) * layout.unitBytes;
    const uint32_t rows = unitsOf(from.height, layout.unitSide);
    for (uint32_t row = 0; row < rows; ++row) {
      std::memcpy(static_cast<uint8_t*>(out.bits) + size_t{row} * out.pitch,
                  static_cast<const uint8_t*>(in.bits) + size_t{row} * in.pitch, rowBytes);
    }
    source->unlockRect(level);
    destination->unlockRect(level);
  }
}

// Stretches one rectangle over another by taking the nearest unit. Units are copied whole and
// blocks are never decoded, so both surfaces must share one format, and on block formats the
// rectangles widen to block borders.
void copySurfaceScaled(d3d9::Surface9* source, const d3d9::Rect* sourceRect, d3d9::Surface9* destination,
                       const d3d9::Rect* destinationRect) {
  if (!source || !destination) return;
  d3d9::SurfaceDesc from{}, to{};
  if (FAILED(source->getDesc(&from)) || FAILED(destination->getDesc(&to))) return;
  const FormatLayout layout = formatLayout(from.format);
  if (from.format != to.format || layout.unitBytes == 0) return logD3dFailure(D3dCallSite::CopySurfaceFormats);
  const uint32_t side = layout.unitSide;
  const d3d9::Rect s = unitRect(sourceRect, side, unitsOf(from.width, side), unitsOf(from.height, side));
  const d3d9::Rect d = unitRect(destinationRect, side, unitsOf(to.width, side), unitsOf(to.height, side));
  if (s.right <= s.left || s.bottom <= s.top || d.right <= d.left || d.bottom <= d.top) return;
  d3d9::LockedRect in{}, out{};
  if (const HResult r = source->lockRect(&in, nullptr, d3d9::D3DLOCK_READONLY | d3d9::D3DLOCK_NOSYSLOCK); FAILED(r)) {
    return logD3dError(D3dCallSite::CopySurfaceLock, r);
  }
  if (const HResult r = destination->lockRect(&out, nullptr, d3d9::D3DLOCK_NOSYSLOCK); FAILED(r)) {
    source->unlockRect();
    return logD3dError(D3dCallSite::CopySurfaceLock, r);
  }
  // Source units per destination unit. Shrinking 4 rows to 2 steps by 2 and takes rows 0 and 2;
  // enlarging 2 rows to 4 steps by 0.5 and takes 0, 1, 1 and 1, the last one held back from 2 by
  // the limit.
  const float stepX = static_cast<float>(s.right - s.left) / static_cast<float>(d.right - d.left);
  const float stepY = static_cast<float>(s.bottom - s.top) / static_cast<float>(d.bottom - d.top);
  float sy = static_cast<float>(s.top);
  for (int32_t y = d.top; y < d.bottom; ++y, sy += stepY) {
    // Nearest texel, kept inside the source rectangle when enlarging.
    const int32_t row = std::min(static_cast<int32_t>(std::floor(sy + 0.5f)), s.bottom - 1);
    const uint8_t* inRow = static_cast<const uint8_t*>(in.bits) + size_t(row) * in.pitch;
    uint8_t* outRow = static_cast<uint8_t*>(out.bits) + size_t(y) * out.pitch;
    float sx = static_cast<float>(s.left);
    for (int32_t x = d.left; x < d.right; ++x, sx += stepX) {
      const int32_t column = std::min(static_cast<int32_t>(std::floor(sx + 0.5f)), s.right - 1);
      std::memcpy(outRow + size_t(x) * layout.unitBytes, inRow + size_t(column) * layout.unitBytes, layout.unitBytes);
    }
  }
  source->unlockRect();
  destination->unlockRect();
}

// The name is copied before the old one is freed, so passing the entry's own name works. The
// texture pointer is stored without addRef: the entry takes over a reference that
// releaseDeviceTextureEntry gives back.
void D3D9Renderer::setDeviceTextureEntry(DeviceTextureRecord* entry, const char16_t* name, d3d9::Texture9* texture) {
  if (!entry) return;
  char16_t* copy = nullptr;
  if (name) {
    const size_t length = std::char_traits<char16_t>::length(name);
    copy = new char16_t[length + 1];
    std::copy(name, name + length + 1, copy);
  }
  delete[] entry->name;
  entry->name = copy;
  entry->texture = texture;
}

// Returns the references left. At 0 the entry itself is deleted along with its name, so the
// caller's pointer must not be used again.
int32_t D3D9Renderer::releaseDeviceTextureEntry(DeviceTextureRecord* entry) {
  if (!entry || entry->references == 0) return 0;
  if (--entry->references > 0) return entry->references;
  delete[] entry->name;
  if (entry->texture) entry->texture->release();
  delete entry;
  return 0;
}

// Paints one item texture into its region of the player's texture. The work happens in a
// system-memory copy that is remade when the player's texture has changed; the finished copy then
// goes back over the player's texture. Since the copy lives on between calls, regions painted
// earlier stay until they are painted over or the copy is remade.
void D3D9Renderer::setPlayerBodyTexture(int32_t region, const char16_t* textureName) {
  if (!device) return logD3dFailure(D3dCallSite::NoDevice);
  // The player's texture is looked up every time: a new game loads the
  // model again, and the texture the work copy was made from is then gone.
  {
    TextureHandle visual = -1;
    if (!gPlayerBodySource || !gPlayerBodySource(&visual)) {
      return logD3dFailureNote(D3dCallSite::PlayerMissing, u"can't find player");
    }
    if (visual < 0) return logD3dError(D3dCallSite::PlayerTextureHandle, 0);
    TextureRecord* record = textureAt(visual);
    if (!record) return logD3dFailure(D3dCallSite::PlayerTextureRecord);
    const DeviceTextureId id = currentFrameTexture(record);
    // A negative id means there is no device texture to look up, and the cast to unsigned would
    // turn it into a huge index.
    DeviceTextureRecord* entry = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
    if (!entry || !entry->texture) {
      return logD3dFailureNote(D3dCallSite::PlayerTextureEntry, u"can't find player texture entry");
    }
    // Comparing pointers is enough to spot a new texture, because the reference held on the old
    // one keeps its address from being reused.
    if (entry->texture != playerBaseTexture) {
      d3d9::SurfaceDesc top{};
      if (const HResult r = entry->texture->getLevelDesc(0, &top); FAILED(r)) {
        return logD3dError(D3dCallSite::PlayerTextureEntry, r);
      }
      const uint32_t levels = entry->texture->getLevelCount();
      const uint32_t usage = (deviceCaps.caps2 & d3d9::D3DCAPS2_DYNAMICTEXTURES) ? d3d9::D3DUSAGE_DYNAMIC : 0;
      d3d9::Texture9* work = nullptr;
      if (const HResult r = device->createTexture(top.width, top.height, levels, usage, top.format,
                                                  d3d9::D3DPOOL_SYSTEMMEM, &work, nullptr);
          FAILED(r) || !work) {
        return logD3dTextureFailure(D3dCallSite::CreatePlayerWorkTexture, r, top.width, top.height, levels, top.format);
      }
      // The old copy is released only once the new one exists, so a failed creation leaves the
      // former pair in place.
      if (playerBodyTexture) playerBodyTexture->release();
      playerBodyTexture = work;
      // Held while the work copy is made from it, so that a replaced texture
      // is told apart from the one the copy came from.
      if (playerBaseTexture) playerBaseTexture->release();
      playerBaseTexture = entry->texture;
      playerBaseTexture->addRef();
      copyTextureLevels(playerBaseTexture, playerBodyTexture);
    }
  }
  if (playerBodyTexture) playerBodyTexture->addDirtyRect(nullptr);
  const BodyRegion* area = nullptr;
  for (const BodyRegion& r : kBodyRegions)
    if (r.code == region) area = &r;
  // A region code outside the table ends here with nothing painted, though the work copy may have
  // been made above.
  if (!area || !playerBodyTexture) return;

  TextureHandle item = acquireTexture(textureName, 0, 2);
  if (item == -1) return;
  TextureRecord* record = textureAt(item);
  if (!record) {
    logD3dFailure(D3dCallSite::BodyItemRecord);
    return;
  }
  const DeviceTextureId sourceId = currentFrameTexture(record);
  DeviceTextureRecord* source =
      sourceId >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(sourceId)) : nullptr;
  if (!source || !source->texture) {
    logD3dFailure(D3dCallSite::BodyItemRecord);
    releaseTexture(&item);
    return;
  }
  // The smaller count, so that neither texture is asked for a level it doesn't have.
  const uint32_t levels = std::min(source->texture->getLevelCount(), playerBodyTexture->getLevelCount());
  d3d9::SurfaceDesc top{};
  playerBodyTexture->getLevelDesc(0, &top);
  // Region 1 on a 512 x 512 texture becomes 0, 183, 256, 343.
  d3d9::Rect rect{scaledCoordinate(area->left, top.width), scaledCoordinate(area->top, top.height),
                  scaledCoordinate(area->right, top.width), scaledCoordinate(area->bottom, top.height)};
  for (uint32_t level = 0; level < levels; ++level) {
    d3d9::Surface9* from = nullptr;
    d3d9::Surface9* to = nullptr;
    if (const HResult r = source->texture->getSurfaceLevel(level, &from); FAILED(r)) {
      logD3dError(D3dCallSite::BodySurfaceLevel, r);
      // Leaves only the loop: the levels painted so far are still copied to the player's texture
      // below.
      break;
    }
    if (const HResult r = playerBodyTexture->getSurfaceLevel(level, &to); FAILED(r)) {
      from->release();
      logD3dError(D3dCallSite::BodySurfaceLevel, r);
      break;
    }
    // No source rectangle: the whole item texture is stretched over the region, whatever its size.
    copySurfaceScaled(from, nullptr, to, &rect);
    from->release();
    to->release();
    // Each level has half the size of the one before, so 0, 183, 256, 343 becomes 0, 91, 128, 171.
    // When halving leaves the rectangle empty, copySurfaceScaled writes nothing.
    rect = {rect.left / 2, rect.top / 2, rect.right / 2, rect.bottom / 2};
  }
  playerBaseTexture->addDirtyRect(nullptr);
  // The whole copy is written back, not just the region. It was created with the size, format and
  // level count of this texture, as copyTextureLevels demands.
  copyTextureLevels(playerBodyTexture, playerBaseTexture);
  releaseTexture(&item);
}

}  // namespace render

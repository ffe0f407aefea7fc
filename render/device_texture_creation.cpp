// Device textures made without a file: render targets, empty textures,
// the fog lookup, and the minimap's blend with its mask.
#include <cmath>
#include <cstdio>
#include <string>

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

// The text is built in a 64-byte narrow buffer, cut short if longer, then widened character by
// character, which suits the plain ASCII formats used here. Arguments the format does not name are
// ignored, so callers pass 0 for them. Sizes 512 and 256 with "RT:%ldx%ld" give "RT:512x256".
std::u16string generatedName(const char* format, long a, long b, long c) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Height fog between an eye at height y and a point at height c, the fog
// thickening linearly below a: the integral over the path's vertical part,
// and the vertical extent it spans (0 for no fog).
void fogIntegral(float a, float c, float y, float& integral, float& extent) {
  // The density at height h is a - h, so the integral between two heights is a difference of
  // halved squares. With a = 10, c = 2 and y = 6 it is |64/2 - 16/2| = 24 over an extent of 4.
  if (c <= a) {
    if (y < a) {
      integral = std::fabs((a - c) * (a - c) / 2.0f - (a - y) * (a - y) / 2.0f);
      extent = std::fabs(y - c);
    } else {
      // The eye is at or above the fog's top, so just the part from a down to c counts: a = 10, c
      // = 2 and y = 20 give 32 over 8.
      integral = (a - c) * (a - c) / 2.0f;
      extent = std::fabs(a - c);
    }
  } else if (y < a) {
    // The mirrored case: the eye is in the fog and the point above it, so the path counts from y
    // up to a.
    integral = (a - y) * (a - y) / 2.0f;
    extent = a - y;
  } else {
    integral = 0.0f;
    extent = 0.0f;
  }
}

}  // namespace

// Turns the vertical integral into one along the slanted path, then into opacity by exponential
// falloff. For a fog height of 10, a target at 8, an eye at 9 and distance 0, the integral is 1.5,
// the depth 0.375 and the alpha 79.
uint8_t fogTexelAlpha(float fogHeight, float targetHeight, float eyeHeight, float distance) {
  float integral = 0.0f, extent = 0.0f;
  fogIntegral(fogHeight, targetHeight, eyeHeight, integral, extent);
  float depth = 0.0f;
  // An extent of 0 would divide by zero. It comes from a path wholly above the fog or from equal
  // heights, and leaves depth and alpha at 0.
  if (extent != 0.0f) {
    // Horizontal distance per unit of height; sqrt(1 + slope * slope) is then the path length per
    // unit of height.
    const float slope = distance / extent;
    depth = integral / 4.0f * std::sqrt(1.0f + slope * slope);
  }
  // The depth is not negative, so the product stays within 0 to 255, and the cast drops its
  // fraction.
  return static_cast<uint8_t>(255.0f * (1.0f - std::exp(-depth)));
}

// The out id is set to -1 before anything can fail, so a failed call never leaves an old id
// behind. The same id is also returned, which lets a caller pass null for out.
DeviceTextureId D3D9Renderer::createRenderTargetTexture(DeviceTextureId* out, uint32_t width, uint32_t height) {
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return -1;
  }
  d3d9::Texture9* texture = nullptr;
  // Direct3D 9 accepts render targets only in the default pool, and resources of that pool have to
  // be released before the device is reset.
  if (const HResult r = device->createTexture(width, height, 1, d3d9::D3DUSAGE_RENDERTARGET, d3d9::D3DFMT_A8R8G8B8,
                                              d3d9::D3DPOOL_DEFAULT, &texture, nullptr);
      FAILED(r) || !texture) {
    logD3dError(D3dCallSite::CreateRenderTargetTexture, r);
    return -1;
  }
  // addDeviceTexture takes over the texture, and releases it itself when it fails. Targets of
  // equal size get equal names but separate entries, since adding makes no lookup by name.
  const DeviceTextureId id = addDeviceTexture(generatedName("RT:%ldx%ld", width, height, 0).c_str(), texture);
  if (out) *out = id;
  return id;
}

// Works like createRenderTargetTexture, but in the managed pool, where the runtime keeps a system
// memory copy that outlives a device reset. The format number becomes part of the name.
DeviceTextureId D3D9Renderer::createDeviceTexture(DeviceTextureId* out, uint32_t width, uint32_t height,
                                                  uint32_t format) {
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return -1;
  }
  d3d9::Texture9* texture = nullptr;
  if (const HResult r = device->createTexture(width, height, 1, 0, format, d3d9::D3DPOOL_MANAGED, &texture, nullptr);
      FAILED(r) || !texture) {
    logD3dError(D3dCallSite::CreateDeviceTexture, r);
    return -1;
  }
  const DeviceTextureId id = addDeviceTexture(generatedName("tx:%ldx%ld:%ld", width, height, format).c_str(), texture);
  if (out) *out = id;
  return id;
}

// Reports success as a bool, so the id reaches the caller only through out. The entry's name is
// fixed, and a second call adds a second entry under it.
bool D3D9Renderer::createFontTexture(DeviceTextureId* out) {
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return false;
  }
  d3d9::Texture9* texture = nullptr;
  if (const HResult r =
          device->createTexture(512, 512, 1, 0, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED, &texture, nullptr);
      FAILED(r) || !texture) {
    logD3dError(D3dCallSite::CreateFontTexture, r);
    return false;
  }
  const DeviceTextureId id = addDeviceTexture(u"fontCache", texture);
  if (out) *out = id;
  return id != -1;
}

// Fills a 512 by 512 lookup whose rows stand for eye heights and whose columns stand for
// horizontal distances. The box is six floats, one corner's x, y, z and then the opposite
// corner's. Heights are counted from 0 at the first corner, and the target stays at half the box's
// height plus offset for the whole table.
DeviceTextureId D3D9Renderer::createFogTextures(DeviceTextureId* out, const float* box, float fogHeight, float offset) {
  constexpr uint32_t kSize = 512;
  constexpr uint32_t kFogUsage = 8;
  if (out) *out = -1;
  // A null box is reported under the same call site as a missing device.
  if (!device || !box) {
    logD3dFailure(D3dCallSite::NoDevice);
    return -1;
  }
  d3d9::Texture9* texture = nullptr;
  if (const HResult r = device->createTexture(kSize, kSize, 1, kFogUsage, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_MANAGED,
                                              &texture, nullptr);
      FAILED(r) || !texture) {
    logD3dError(D3dCallSite::CreateFogTexture, r);
    return -1;
  }
  d3d9::LockedRect locked{};
  // The texture is not in the table yet, so a failed lock must release it here or it would leak.
  if (const HResult r = texture->lockRect(0, &locked, nullptr, 0); FAILED(r) || !locked.bits) {
    logD3dError(D3dCallSite::LockFogTexture, r);
    texture->release();
    return -1;
  }
  const float dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
  // The box's horizontal diagonal, the longest horizontal distance inside it.
  const float across = std::sqrt(dx * dx + dz * dz);
  const float target = dy / 2.0f + offset;
  for (uint32_t i = 0; i < kSize; ++i) {
    // The pitch is in bytes and may be larger than 512 * 4, so each row is found from the byte
    // pointer.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + i * locked.pitch);
    // With dy = 256, row 128 stands for an eye at 64. The last row stops one step short of dy.
    const float eye = static_cast<float>(i) * dy / kSize;
    for (uint32_t j = 0; j < kSize; ++j) {
      const float distance = static_cast<float>(j) * across / kSize;
      // Only the alpha varies; the colour is white in every texel.
      row[j] = (static_cast<uint32_t>(fogTexelAlpha(fogHeight, target, eye, distance)) << 24) | 0x00FFFFFFu;
    }
  }
  texture->unlockRect(0);
  // Each fog texture is its own: the name carries the id it is about to get.
  const DeviceTextureId id = addDeviceTexture(generatedName("fog%ld", deviceTextureCounter + 1, 0, 0).c_str(), texture);
  if (out) *out = id;
  return id;
}

// Sets up stage 1 to multiply in the minimap's mask, and must be paired with endMinimapBlend. A
// missing mask returns early with the states already locked, so the closing call is needed then
// too.
void D3D9Renderer::beginMinimapBlend() {
  static constexpr uint32_t kPinned[7][2] = {
      {d3d9::D3DRS_ALPHATESTENABLE, 0},
      {d3d9::D3DRS_ALPHABLENDENABLE, 1},
      {d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_SRCALPHA},
      {d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_INVSRCALPHA},
      {d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD},
      {d3d9::D3DRS_ALPHAFUNC, d3d9::D3DCMP_ALWAYS},
      {d3d9::D3DRS_ALPHAREF, 0},
  };
  for (const auto& state : kPinned) stateCache.lockRenderState(device, state[0], state[1]);
  // The doubled product is neutral at half intensity: a colour of 0.6 under a mask of 0.5 gives
  // 0.6 * 0.5 * 2 = 0.6.
  stateCache.setStageState(device, 1, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_MODULATE2X);
  stateCache.setStageState(device, 1, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_SELECTARG1);
  // The mask is acquired on first use and its handle kept for later frames; -1 means there is none
  // yet.
  if (minimapBlendTexture == -1) minimapBlendTexture = acquireTexture(u"minimapBlender.dds", 0, 0);
  TextureRecord* record = textureAt(minimapBlendTexture);
  // The handle leads to a texture record, the record to this frame's device texture id, and the id
  // to the table entry. A gap anywhere ends in a null entry.
  const DeviceTextureId id = record ? currentFrameTexture(record) : -1;
  DeviceTextureRecord* entry = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!entry || !entry->texture) {
    logD3dFailure(D3dCallSite::MinimapMaskMissing);
    return;
  }
  if (device) device->setTexture(1, entry->texture);
}

// Undoes beginMinimapBlend. Its table must name the same seven states, or one would stay locked.
int32_t D3D9Renderer::endMinimapBlend() {
  static constexpr uint32_t kReleased[7][2] = {
      {d3d9::D3DRS_ALPHATESTENABLE, 0},
      {d3d9::D3DRS_ALPHABLENDENABLE, 1},
      {d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_SRCALPHA},
      {d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_INVSRCALPHA},
      {d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD},
      {d3d9::D3DRS_ALPHAFUNC, d3d9::D3DCMP_ALWAYS},
      {d3d9::D3DRS_ALPHAREF, 0},
  };
  for (const auto& state : kReleased) stateCache.unlockRenderState(device, state[0], state[1]);
  // Disabling the colour operation ends the texture stages here, so later draws use stage 0 alone.
  stateCache.setStageState(device, 1, d3d9::D3DTSS_COLOROP, d3d9::D3DTOP_DISABLE);
  stateCache.setStageState(device, 1, d3d9::D3DTSS_ALPHAOP, d3d9::D3DTOP_DISABLE);
  // The device holds a reference to a bound texture, so unbinding lets the mask go.
  if (device) device->setTexture(1, nullptr);
  return 0;
}

}  // namespace render

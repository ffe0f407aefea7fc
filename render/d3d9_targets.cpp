// Display modes and multisampling of the adapter, the device cursor, the back
// buffer's size, viewport and projection, the saved gamma ramp, render
// targets and depth surfaces, and the small pixel and format conversions.
#include <algorithm>
#include <cstring>

#include "core/config_table.h"
#include "core/error_report.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
using d3d9::FAILED;
using platform::HResult;

int32_t gDepthSurfaceCounter = 0;

// ---------------------------------------------------------------- display modes

bool D3D9Renderer::listDisplayModes(DisplayModeList* list) {
  if (!list) return false;
  list->count = 0;
  if (!direct3D) {
    logD3dFailure(D3dCallSite::NoDirect3D);
    return false;
  }
  const auto adapter = static_cast<uint32_t>(core::gConfig().getConfigInt(cfg::kAdapter));
  const struct {
    uint32_t format;
    uint8_t bits;
  } kinds[] = {{d3d9::D3DFMT_R5G6B5, 16}, {d3d9::D3DFMT_X8R8G8B8, 32}};
  for (const auto& kind : kinds) {
    const uint32_t n = direct3D->getAdapterModeCount(adapter, kind.format);
    for (uint32_t i = 0; i < n; ++i) {
      d3d9::DisplayMode m;
      if (const HResult r = direct3D->enumAdapterModes(adapter, kind.format, i, &m); FAILED(r)) {
        logD3dError(D3dCallSite::ListModes, r);
        continue;
      }
      if (m.width >= 400 && m.height >= 300) list->append({m.width, m.height, m.refreshRate, kind.format, kind.bits});
    }
  }
  return true;
}

bool findDisplayMode(const DisplayModeList& list, uint32_t width, uint32_t height, uint32_t format) {
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list[i].width == width && list[i].height == height && list[i].format == format) return true;
  }
  return false;
}

bool D3D9Renderer::supportsMultisample(uint32_t type) {
  if (!direct3D) {
    logD3dFailure(D3dCallSite::NoDirect3D);
    return false;
  }
  auto& config = core::gConfig();
  return d3d9::SUCCEEDED(direct3D->checkDeviceMultiSampleType(
      static_cast<uint32_t>(config.getConfigInt(cfg::kAdapter)), d3d9::D3DDEVTYPE_HAL,
      static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat)), config.getConfigInt(cfg::kWindow) != 0, type,
      nullptr));
}

// ---------------------------------------------------------------- cursor

// The device cursor is never switched on, so this changes nothing.
void D3D9Renderer::showCursor() {
  if (core::gConfig().getConfigInt(cfg::kWindow) == 0 && hardwareCursor && device) device->showCursor(true);
}

void D3D9Renderer::setCursorPosition(int32_t x, int32_t y) {
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0 || !device) return;
  device->setCursorPosition(x, y, 0);
}

// ---------------------------------------------------------------- viewport and gamma

void D3D9Renderer::setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ,
                               bool clear) {
  currentViewport = {x, y, width, height, minZ, maxZ};
  // A viewport without height keeps the aspect ratio it had rather than
  // dividing by zero into the projection.
  if (height != 0) aspectRatio = static_cast<float>(width) / static_cast<float>(height);
  platform::d3dx::matrixPerspectiveFovLH(&projectionMatrix, fieldOfView, aspectRatio, 0.01f, 10000.0f);
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  const d3d9::Viewport9 vp{x, y, width, height, minZ, maxZ};
  if (const HResult r = device->setViewport(&vp); FAILED(r)) {
    logD3dError(D3dCallSite::SetViewport, r);
    return;
  }
  const uint32_t flags = d3d9::D3DCLEAR_ZBUFFER | (clear ? d3d9::D3DCLEAR_TARGET : 0);
  if (const HResult r = device->clear(0, nullptr, flags, clearColour, 1.0f, 0); FAILED(r)) {
    logD3dError(D3dCallSite::ClearViewport, r);
  }
}

Viewport* D3D9Renderer::getViewport(Viewport* out) {
  if (out) *out = currentViewport;
  return out;
}

int32_t D3D9Renderer::backBufferWidth() { return static_cast<int32_t>(backBufferDesc.width); }
int32_t D3D9Renderer::backBufferHeight() { return static_cast<int32_t>(backBufferDesc.height); }

void D3D9Renderer::restoreGamma() {
  if (!device) {
    logD3dFailure(D3dCallSite::RestoreGamma);
    return;
  }
  device->setGammaRamp(0, d3d9::D3DSGR_NO_CALIBRATION, &savedGammaRamp);
}

// ---------------------------------------------------------------- targets

void D3D9Renderer::setRenderTargetTexture(DeviceTextureId id) {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  DeviceTextureRecord* record = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!record || !record->texture) {
    logD3dFailure(D3dCallSite::DeviceTextureMissing);
    return;
  }
  d3d9::Surface9* current = nullptr;
  if (const HResult r = device->getRenderTarget(0, &current); FAILED(r)) {
    logD3dError(D3dCallSite::GetRenderTarget, r);
    return;
  }
  // One remembered target: a second switch keeps the newer one, never leaks the older.
  if (rememberedRenderTarget) rememberedRenderTarget->release();
  rememberedRenderTarget = current;
  d3d9::Surface9* level = nullptr;
  if (const HResult r = record->texture->getSurfaceLevel(0, &level); FAILED(r)) {
    logD3dError(D3dCallSite::TextureSurfaceLevel, r);
    return;
  }
  if (const HResult r = device->setRenderTarget(0, level); FAILED(r)) logD3dError(D3dCallSite::SetRenderTarget, r);
  level->release();
}

void D3D9Renderer::restoreRenderTarget() {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  if (const HResult r = device->setRenderTarget(0, rememberedRenderTarget); FAILED(r)) {
    logD3dError(D3dCallSite::RestoreRenderTarget, r);
  }
  if (rememberedRenderTarget) rememberedRenderTarget->release();
  rememberedRenderTarget = nullptr;
}

int32_t D3D9Renderer::createDepthSurface(int32_t* out, uint32_t width, uint32_t height) {
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return -1;
  }
  const int32_t id = ++gDepthSurfaceCounter;
  d3d9::Surface9* surface = nullptr;
  if (const HResult r = device->createDepthStencilSurface(width, height, d3d9::D3DFMT_D24S8, d3d9::D3DMULTISAMPLE_NONE,
                                                          0, true, &surface, nullptr);
      FAILED(r)) {
    logD3dError(D3dCallSite::CreateDepthSurface, r);
    return -1;
  }
  if (!core::setPtrArrayAt(depthSurfaces, static_cast<uint32_t>(id), new DepthSurfaceRecord{id, surface})) {
    surface->release();
    return -1;
  }
  if (out) *out = id;
  return id;
}

void D3D9Renderer::setDepthSurface(d3d9::Surface9* surface) {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  d3d9::Surface9* current = nullptr;
  const HResult got = device->getDepthStencilSurface(&current);
  if (FAILED(got) && got != d3d9::D3DERR_NOTFOUND) {
    logD3dError(D3dCallSite::GetDepthSurface, got);
    return;
  }
  if (rememberedDepthSurface) rememberedDepthSurface->release();
  rememberedDepthSurface = current;
  if (const HResult r = device->setDepthStencilSurface(surface); FAILED(r))
    logD3dError(D3dCallSite::SetDepthSurface, r);
}

void D3D9Renderer::restoreDepthSurface() {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  if (const HResult r = device->setDepthStencilSurface(rememberedDepthSurface); FAILED(r)) {
    logD3dError(D3dCallSite::RestoreDepthSurface, r);
  }
  if (rememberedDepthSurface) rememberedDepthSurface->release();
  rememberedDepthSurface = nullptr;
}

// ---------------------------------------------------------------- conversions

float pixelToClipX(float x) {
  return (x - 0.5f) / (static_cast<float>(core::gConfig().getConfigInt(cfg::kWidth)) * 0.5f) - 1.0f;
}

float pixelToClipY(float y) {
  return 1.0f - (y - 0.5f) / (static_cast<float>(core::gConfig().getConfigInt(cfg::kHeight)) * 0.5f);
}

uint32_t formatBitsPerPixel(uint32_t format) {
  switch (format) {
    case 27:
    case 28:
      return 8;
    case 23:
    case 25:
    case 26:
    case 29:
      return 16;
    case 21:
    case 22:
      return 32;
    case 36:
      return 64;
    case 116:
      return 128;
    default:
      return 0;
  }
}

uint32_t formatForBits(uint32_t bits, uint32_t alphaBits) {
  switch (bits) {
    case 8:
      if (alphaBits == 0) return 27;
      if (alphaBits == 8) return 28;
      core::showErrorBox(u"Invalid alpha bits for 8 bpp");
      return 27;
    case 16:
      if (alphaBits == 0) return 23;
      if (alphaBits == 1) return 25;
      if (alphaBits == 4) return 26;
      if (alphaBits == 8) return 29;
      core::showErrorBox(u"Invalid alpha bits for 16 bpp");
      return 26;
    case 32:
      if (alphaBits == 0) return 22;
      if (alphaBits <= 8) return 21;
      core::showErrorBox(u"Invalid alpha bits for 32 bpp (> 8)");
      return 21;
    case 64:
      return 36;
    case 128:
      return 116;
    default:
      core::showErrorBox(u"Invalid request for %ld bpp", bits);
      return 0;
  }
}

uint32_t sixteenBitFormat(uint32_t format) {
  switch (format) {
    case 20:
    case 22:
      return 23;
    case 21:
      return 26;
    case 23:
    case 24:
    case 25:
    case 26:
      return format;
    default:
      return 0;
  }
}

uint32_t textureFormatForCode(uint32_t code) { return code == 2 ? 21 : 23; }

uint32_t textureQualityForImageFormat(uint32_t imageFormat) {
  if (core::gConfig().getConfigInt(cfg::kKForce16BitTextures) == 0) return 8;
  switch (sixteenBitFormat(imageFormat)) {
    case 23:
      return 4;
    case 26:
      return 10;
    default:
      return 8;
  }
}

bool isFloatTexture(d3d9::Texture9* texture) {
  d3d9::SurfaceDesc d;
  if (!texture || FAILED(texture->getLevelDesc(0, &d))) return false;
  return d.format >= d3d9::D3DFMT_R16F && d.format <= d3d9::D3DFMT_A32B32G32R32F;
}

namespace {
// 8-bit red, green and blue of one texel of the formats textures are loaded in.
bool texelRgb(const uint8_t* t, uint32_t format, uint32_t rgb[3]) {
  auto expand = [](uint32_t v, int bits) {
    return bits == 0 ? 0u : (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
  };
  uint16_t v16;
  switch (format) {
    case d3d9::D3DFMT_A8R8G8B8:
    case d3d9::D3DFMT_X8R8G8B8:
      rgb[0] = t[2];
      rgb[1] = t[1];
      rgb[2] = t[0];
      return true;
    case d3d9::D3DFMT_R5G6B5:
      std::memcpy(&v16, t, 2);
      rgb[0] = expand((v16 >> 11) & 31, 5);
      rgb[1] = expand((v16 >> 5) & 63, 6);
      rgb[2] = expand(v16 & 31, 5);
      return true;
    case d3d9::D3DFMT_X1R5G5B5:
    case d3d9::D3DFMT_A1R5G5B5:
      std::memcpy(&v16, t, 2);
      rgb[0] = expand((v16 >> 10) & 31, 5);
      rgb[1] = expand((v16 >> 5) & 31, 5);
      rgb[2] = expand(v16 & 31, 5);
      return true;
    case d3d9::D3DFMT_A4R4G4B4:
      std::memcpy(&v16, t, 2);
      rgb[0] = expand((v16 >> 8) & 15, 4);
      rgb[1] = expand((v16 >> 4) & 15, 4);
      rgb[2] = expand(v16 & 15, 4);
      return true;
    default:
      return false;
  }
}
}  // namespace

// The texel is converted to X8R8G8B8 here rather than copied into a 1 x 1
// system-memory surface first; the result is the same.
void surfaceColour(d3d9::Surface9* surface, float* colour) {
  if (!colour) return;
  colour[0] = colour[1] = colour[2] = 0.0f;
  colour[3] = 1.0f;
  d3d9::SurfaceDesc d;
  if (!surface || FAILED(surface->getDesc(&d))) return;
  d3d9::LockedRect locked;
  if (FAILED(surface->lockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY))) return;
  uint32_t rgb[3];
  if (texelRgb(static_cast<const uint8_t*>(locked.bits), d.format, rgb)) {
    for (int i = 0; i < 3; ++i) colour[i] = static_cast<float>(rgb[i]) / 255.0f;
  }
  surface->unlockRect();
}

void fillSurface(d3d9::Surface9* surface, bool white) {
  d3d9::SurfaceDesc d;
  if (!surface || FAILED(surface->getDesc(&d))) return;
  d3d9::LockedRect locked;
  if (FAILED(surface->lockRect(&locked, nullptr, 0))) return;
  const size_t bytes = static_cast<size_t>(locked.pitch) * d3d9::formatRows(d.format, d.height);
  std::memset(locked.bits, white ? 0xFF : 0, bytes);
  surface->unlockRect();
}

void addWeightedColour(float* colour, const float* other) {
  if (!colour || !other || colour == other) return;
  for (int i = 0; i < 3; ++i) colour[i] = colour[i] * colour[3] + other[i] * other[3];
  colour[3] = 1.0f;
}

}  // namespace render

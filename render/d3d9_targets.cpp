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

// Incremented before use, so the first id is 1. An attempt that fails uses up its id too, so ids
// can have gaps but are not handed out twice.
int32_t gDepthSurfaceCounter = 0;

// ---------------------------------------------------------------- display modes

bool D3D9Renderer::listDisplayModes(DisplayModeList* list) {
  if (!list) return false;
  // Emptied before the Direct3D check, so a list that is used again holds no old modes when the
  // call fails.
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
  // All 16-bit modes come before the 32-bit ones in the list; within a format the adapter's own
  // order is kept.
  for (const auto& kind : kinds) {
    const uint32_t n = direct3D->getAdapterModeCount(adapter, kind.format);
    for (uint32_t i = 0; i < n; ++i) {
      d3d9::DisplayMode m;
      // One unreadable mode is logged and skipped and the others are still listed. A true result
      // therefore means Direct3D was there, not that the list holds anything.
      if (const HResult r = direct3D->enumAdapterModes(adapter, kind.format, i, &m); FAILED(r)) {
        logD3dError(D3dCallSite::ListModes, r);
        continue;
      }
      // Both sides must reach the minimum: 640 x 480 is kept, 320 x 240 dropped. A size offered at
      // several refresh rates is appended once for each.
      if (m.width >= 400 && m.height >= 300) list->append({m.width, m.height, m.refreshRate, kind.format, kind.bits});
    }
  }
  return true;
}

// Refresh rate and bit depth are not compared, so the first entry of the right size and format
// decides. The format must match exactly: listDisplayModes stores its 32-bit modes as X8R8G8B8, so
// asking for A8R8G8B8 finds none of them.
bool findDisplayMode(const DisplayModeList& list, uint32_t width, uint32_t height, uint32_t format) {
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list[i].width == width && list[i].height == height && list[i].format == format) return true;
  }
  return false;
}

// The question is put for the configured adapter, format and window mode, not for those of a
// running device. Passing no pointer for quality levels makes this a plain yes or no for the
// sample type.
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
  // Only full screen moves the device cursor; in a window the call returns without touching the
  // device.
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0 || !device) return;
  device->setCursorPosition(x, y, 0);
}

// ---------------------------------------------------------------- viewport and gamma

void D3D9Renderer::setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ,
                               bool clear) {
  // Stored before the device is checked, as is the projection below, so getViewport and
  // projectionMatrix give the requested values even when there is no device or it refuses the
  // viewport.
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
  // On failure the clear must not run: without rectangles it covers the device's current viewport,
  // which would still be the previous one.
  if (const HResult r = device->setViewport(&vp); FAILED(r)) {
    logD3dError(D3dCallSite::SetViewport, r);
    return;
  }
  // Depth is reset to 1.0, the far end, on each call, while colour is cleared only on request.
  // Direct3D refuses a depth clear when no depth surface is attached, and that refusal is logged.
  const uint32_t flags = d3d9::D3DCLEAR_ZBUFFER | (clear ? d3d9::D3DCLEAR_TARGET : 0);
  if (const HResult r = device->clear(0, nullptr, flags, clearColour, 1.0f, 0); FAILED(r)) {
    logD3dError(D3dCallSite::ClearViewport, r);
  }
}

// Hands back the pointer it was given, so a null argument comes back as null and nothing is
// copied.
Viewport* D3D9Renderer::getViewport(Viewport* out) {
  if (out) *out = currentViewport;
  return out;
}

// Taken from the back buffer's description, whereas pixelToClipX and pixelToClipY use the
// configured size.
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
  // The sign is tested before the cast, because -1 would become index 4294967295. A record may
  // also exist without a texture, hence the second check.
  DeviceTextureRecord* record = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!record || !record->texture) {
    logD3dFailure(D3dCallSite::DeviceTextureMissing);
    return;
  }
  // getRenderTarget adds a reference to the surface it returns. rememberedRenderTarget takes that
  // reference over and holds it until the next switch or restoreRenderTarget.
  d3d9::Surface9* current = nullptr;
  if (const HResult r = device->getRenderTarget(0, &current); FAILED(r)) {
    logD3dError(D3dCallSite::GetRenderTarget, r);
    return;
  }
  // One remembered target: a second switch keeps the newer one, never leaks the older.
  if (rememberedRenderTarget) rememberedRenderTarget->release();
  // Going from the back buffer to A and then to B leaves A remembered, so restoreRenderTarget goes
  // back to A.
  rememberedRenderTarget = current;
  d3d9::Surface9* level = nullptr;
  if (const HResult r = record->texture->getSurfaceLevel(0, &level); FAILED(r)) {
    logD3dError(D3dCallSite::TextureSurfaceLevel, r);
    return;
  }
  // The device keeps its own reference to the target, so the local one is released whether or not
  // the call succeeds. Direct3D also resets the viewport to the whole new target, so a smaller
  // viewport has to be set after this call.
  if (const HResult r = device->setRenderTarget(0, level); FAILED(r)) logD3dError(D3dCallSite::SetRenderTarget, r);
  level->release();
}

void D3D9Renderer::restoreRenderTarget() {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  // Needs an earlier setRenderTargetTexture. Direct3D does not accept null for target 0, so a call
  // without one only logs a failure and leaves the target as it is.
  if (const HResult r = device->setRenderTarget(0, rememberedRenderTarget); FAILED(r)) {
    logD3dError(D3dCallSite::RestoreRenderTarget, r);
  }
  // The reference is given up even if the restore failed, so each remembered target serves for one
  // restore.
  if (rememberedRenderTarget) rememberedRenderTarget->release();
  rememberedRenderTarget = nullptr;
}

int32_t D3D9Renderer::createDepthSurface(int32_t* out, uint32_t width, uint32_t height) {
  // Preset to the failure value, so out and the return value agree on every path.
  if (out) *out = -1;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return -1;
  }
  const int32_t id = ++gDepthSurfaceCounter;
  d3d9::Surface9* surface = nullptr;
  // Created without multisampling, so it suits only render targets that have none either. The true
  // argument lets Direct3D discard the contents once another depth surface is set.
  if (const HResult r = device->createDepthStencilSurface(width, height, d3d9::D3DFMT_D24S8, d3d9::D3DMULTISAMPLE_NONE,
                                                          0, true, &surface, nullptr);
      FAILED(r)) {
    logD3dError(D3dCallSite::CreateDepthSurface, r);
    return -1;
  }
  // The id doubles as the index in depthSurfaces, so slot 0 is not filled from here.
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
  // D3DERR_NOTFOUND is a normal answer: no depth surface is attached. Null is then remembered, and
  // restoreDepthSurface brings that state back.
  const HResult got = device->getDepthStencilSurface(&current);
  if (FAILED(got) && got != d3d9::D3DERR_NOTFOUND) {
    logD3dError(D3dCallSite::GetDepthSurface, got);
    return;
  }
  if (rememberedDepthSurface) rememberedDepthSurface->release();
  rememberedDepthSurface = current;
  // Null is allowed here and switches depth off. The caller's own reference to the surface is not
  // released.
  if (const HResult r = device->setDepthStencilSurface(surface); FAILED(r))
    logD3dError(D3dCallSite::SetDepthSurface, r);
}

void D3D9Renderer::restoreDepthSurface() {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  // Unlike a render target, a null depth surface is valid and detaches the current one. That is
  // right after a D3DERR_NOTFOUND in setDepthSurface, but a call without a preceding
  // setDepthSurface detaches it as well.
  if (const HResult r = device->setDepthStencilSurface(rememberedDepthSurface); FAILED(r)) {
    logD3dError(D3dCallSite::RestoreDepthSurface, r);
  }
  if (rememberedDepthSurface) rememberedDepthSurface->release();
  rememberedDepthSurface = nullptr;
}

// ---------------------------------------------------------------- conversions

float pixelToClipX(float x) {
  // Maps pixel centres to -1..1 across the configured width, which must not be zero. At width 800,
  // x = 0.5 gives -1, 400.5 gives 0 and 800.5 gives 1.
  return (x - 0.5f) / (static_cast<float>(core::gConfig().getConfigInt(cfg::kWidth)) * 0.5f) - 1.0f;
}

float pixelToClipY(float y) {
  // Clip space points up while pixels count down, hence the subtraction from 1: at height 600, y =
  // 0.5 gives 1 and 600.5 gives -1.
  return 1.0f - (y - 0.5f) / (static_cast<float>(core::gConfig().getConfigInt(cfg::kHeight)) * 0.5f);
}

// Covers every format formatForBits can return, so the two must be changed together. 0 means the
// format is not in the table.
uint32_t formatBitsPerPixel(uint32_t format) {
  switch (format) {
    case 27:
    case 28: return 8;
    case 23:
    case 25:
    case 26:
    case 29: return 16;
    case 21:
    case 22: return 32;
    case 36: return 64;
    case 116: return 128;
    default: return 0;
  }
}

// A wrong alpha count shows an error box but still yields a usable format of the requested depth;
// only an unsupported depth returns 0. For 64 and 128 bits alphaBits is ignored.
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
      // Any alpha count from 1 to 8 gets the same format, so a request for 4 bits also returns 21.
      if (alphaBits <= 8) return 21;
      core::showErrorBox(u"Invalid alpha bits for 32 bpp (> 8)");
      return 21;
    case 64: return 36;
    case 128: return 116;
    default: core::showErrorBox(u"Invalid request for %ld bpp", bits); return 0;
  }
}

// Formats 23 to 26 pass through unchanged, 20 to 22 are replaced by one of those, and anything
// else gives 0.
uint32_t sixteenBitFormat(uint32_t format) {
  switch (format) {
    case 20:
    case 22: return 23;
    case 21: return 26;
    case 23:
    case 24:
    case 25:
    case 26: return format;
    default: return 0;
  }
}

uint32_t textureFormatForCode(uint32_t code) { return code == 2 ? 21 : 23; }

// 8 is the answer unless the configuration forces 16-bit textures. Then format 21 goes through 26
// to 10, and 22 through 23 to 4; formats 24 and 25 still end at 8.
uint32_t textureQualityForImageFormat(uint32_t imageFormat) {
  if (core::gConfig().getConfigInt(cfg::kKForce16BitTextures) == 0) return 8;
  switch (sixteenBitFormat(imageFormat)) {
    case 23: return 4;
    case 26: return 10;
    default: return 8;
  }
}

bool isFloatTexture(d3d9::Texture9* texture) {
  d3d9::SurfaceDesc d;
  if (!texture || FAILED(texture->getLevelDesc(0, &d))) return false;
  // The floating-point formats are numbered consecutively in Direct3D, from R16F to A32B32G32R32F,
  // so a range test catches them all.
  return d.format >= d3d9::D3DFMT_R16F && d.format <= d3d9::D3DFMT_A32B32G32R32F;
}

namespace {

// Scales to 0..255, rounded to nearest; v must fit in the given bits. With 5 bits, 16 gives (4080
// + 15) / 31 = 132 and 31 gives 255.
uint32_t expandBits(uint32_t v, int bits) { return (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }

void rgb565(uint16_t v, uint32_t rgb[3]) {
  rgb[0] = expandBits((v >> 11) & 31, 5);
  rgb[1] = expandBits((v >> 5) & 63, 6);
  rgb[2] = expandBits(v & 31, 5);
}

// The first texel of a compressed colour block: two end colours and a
// two-bit index per texel, the first texel's in the low bits. Only the
// first format of the family has the three-colour form (the fourth colour
// black) when the first end colour is not the greater.
void firstBlockTexel(const uint8_t* block, bool threeColourForm, uint32_t rgb[3]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8);
  const uint16_t c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  uint32_t a[3], b[3];
  rgb565(c0, a);
  rgb565(c1, b);
  const uint32_t index = block[4] & 3u;
  // The order of the two packed end colours is itself the mode switch, so the raw 16-bit values
  // are compared, not the expanded channels.
  const bool four = !threeColourForm || c0 > c1;
  for (int i = 0; i < 3; ++i) {
    // With channel ends 255 and 0, index 2 gives 170 in the four-colour form and 127 in the other;
    // index 3 gives 85 or 0.
    switch (index) {
      case 0: rgb[i] = a[i]; break;
      case 1: rgb[i] = b[i]; break;
      case 2: rgb[i] = four ? (2 * a[i] + b[i]) / 3 : (a[i] + b[i]) / 2; break;
      default: rgb[i] = four ? (a[i] + 2 * b[i]) / 3 : 0; break;
    }
  }
}

// 8-bit red, green and blue of the top-left texel of locked memory, for
// every format textures are made in. Channels a format lacks read as
// Direct3D samples them: none at all for A8, the luminance for all three.
bool topLeftTexelRgb(const uint8_t* t, uint32_t format, uint32_t rgb[3]) {
  // Only the 16-bit formats read two bytes: an 8-bit 1 x 1 level has one.
  const auto v16 = [t] { return static_cast<uint16_t>(t[0] | t[1] << 8); };
  switch (format) {
    case d3d9::D3DFMT_A8R8G8B8:
    case d3d9::D3DFMT_X8R8G8B8:
    case d3d9::D3DFMT_R8G8B8:
      // These formats are named from the high byte down but stored low byte first, so blue is at
      // t[0] and red at t[2].
      rgb[0] = t[2];
      rgb[1] = t[1];
      rgb[2] = t[0];
      return true;
    case d3d9::D3DFMT_A8B8G8R8:
    case d3d9::D3DFMT_X8B8G8R8:
      rgb[0] = t[0];
      rgb[1] = t[1];
      rgb[2] = t[2];
      return true;
    case d3d9::D3DFMT_R5G6B5: rgb565(v16(), rgb); return true;
    case d3d9::D3DFMT_X1R5G5B5:
    case d3d9::D3DFMT_A1R5G5B5:
      rgb[0] = expandBits((v16() >> 10) & 31, 5);
      rgb[1] = expandBits((v16() >> 5) & 31, 5);
      rgb[2] = expandBits(v16() & 31, 5);
      return true;
    case d3d9::D3DFMT_A4R4G4B4:
    case d3d9::D3DFMT_X4R4G4B4:
      rgb[0] = expandBits((v16() >> 8) & 15, 4);
      rgb[1] = expandBits((v16() >> 4) & 15, 4);
      rgb[2] = expandBits(v16() & 15, 4);
      return true;
    case d3d9::D3DFMT_R3G3B2:
    case d3d9::D3DFMT_A8R3G3B2:  // the colour in the low byte
      rgb[0] = expandBits((t[0] >> 5) & 7, 3);
      rgb[1] = expandBits((t[0] >> 2) & 7, 3);
      rgb[2] = expandBits(t[0] & 3, 2);
      return true;
    case d3d9::D3DFMT_A8: rgb[0] = rgb[1] = rgb[2] = 0; return true;
    case d3d9::D3DFMT_L8:
    case d3d9::D3DFMT_A8L8:  // the luminance in the low byte
      rgb[0] = rgb[1] = rgb[2] = t[0];
      return true;
    case d3d9::D3DFMT_DXT1: firstBlockTexel(t, true, rgb); return true;
    case d3d9::D3DFMT_DXT2:
    case d3d9::D3DFMT_DXT3:
    case d3d9::D3DFMT_DXT4:
    case d3d9::D3DFMT_DXT5:
      firstBlockTexel(t + 8, false, rgb);  // after the block's alpha half
      return true;
    // rgb stays unwritten here. surfaceColour then tries the copy, whose X8R8G8B8 pass can deliver
    // formats this switch does not know.
    default: return false;
  }
}

bool readTopLeftTexel(d3d9::Surface9* surface, uint32_t format, uint32_t rgb[3]) {
  d3d9::LockedRect locked;
  if (FAILED(surface->lockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY))) return false;
  // The result is kept until after the unlock, so an undecodable format does not leave the surface
  // locked.
  const bool ok = topLeftTexelRgb(static_cast<const uint8_t*>(locked.bits), format, rgb);
  surface->unlockRect();
  return ok;
}

// For a surface that cannot be locked (a render target, a default-pool
// texture): its top-left texel is stretched into a 1 x 1 render target,
// in its own format or else X8R8G8B8, which is read back into system memory.
bool readTopLeftTexelThroughCopy(d3d9::Surface9* surface, uint32_t format, uint32_t rgb[3]) {
  d3d9::Device9* device = nullptr;
  if (FAILED(surface->getDevice(&device)) || !device) return false;
  bool ok = false;
  // The surface's own format comes first to avoid a conversion. If it already is X8R8G8B8, the
  // break below ends the loop after one pass.
  for (const uint32_t targetFormat : {format, d3d9::D3DFMT_X8R8G8B8}) {
    d3d9::Texture9* target = nullptr;
    d3d9::Surface9* targetLevel = nullptr;
    d3d9::Surface9* copy = nullptr;
    const d3d9::Rect texel{0, 0, 1, 1};
    // Each step needs the object made by the one before, and the first failure stops the chain.
    // Pointers not reached stay null, so the releases below free just what was created. The
    // system-memory copy must match the target's size and format for getRenderTargetData.
    ok = d3d9::SUCCEEDED(device->createTexture(1, 1, 1, d3d9::D3DUSAGE_RENDERTARGET, targetFormat,
                                               d3d9::D3DPOOL_DEFAULT, &target, nullptr)) &&
         d3d9::SUCCEEDED(target->getSurfaceLevel(0, &targetLevel)) &&
         d3d9::SUCCEEDED(device->stretchRect(surface, &texel, targetLevel, nullptr, d3d9::D3DTEXF_POINT)) &&
         d3d9::SUCCEEDED(
             device->createOffscreenPlainSurface(1, 1, targetFormat, d3d9::D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
         d3d9::SUCCEEDED(device->getRenderTargetData(targetLevel, copy)) && readTopLeftTexel(copy, targetFormat, rgb);
    if (copy) copy->release();
    if (targetLevel) targetLevel->release();
    if (target) target->release();
    if (ok || targetFormat == d3d9::D3DFMT_X8R8G8B8) break;
  }
  // Balances the reference that getDevice added.
  device->release();
  return ok;
}

}  // namespace

// The top-left texel is decoded from the surface's own format, locked
// directly or, when it cannot be locked, through a copy.
void surfaceColour(d3d9::Surface9* surface, float* colour) {
  if (!colour) return;
  // Opaque black is written before anything can fail, so it is the result for a null or unreadable
  // surface. Alpha stays 1 on success too; the texel's own alpha is not read.
  colour[0] = colour[1] = colour[2] = 0.0f;
  colour[3] = 1.0f;
  d3d9::SurfaceDesc d;
  if (!surface || FAILED(surface->getDesc(&d))) return;
  uint32_t rgb[3];
  if (!readTopLeftTexel(surface, d.format, rgb) && !readTopLeftTexelThroughCopy(surface, d.format, rgb)) return;
  for (int i = 0; i < 3; ++i) colour[i] = static_cast<float>(rgb[i]) / 255.0f;
}

void fillSurface(d3d9::Surface9* surface, bool white) {
  d3d9::SurfaceDesc d;
  if (!surface || FAILED(surface->getDesc(&d))) return;
  d3d9::LockedRect locked;
  if (FAILED(surface->lockRect(&locked, nullptr, 0))) return;
  // The pitch is the byte length of a stored row, padding included. In a compressed format such a
  // row is a row of 4 x 4 blocks, 16 of them for a height of 64, so the height alone cannot be
  // used.
  const size_t bytes = static_cast<size_t>(locked.pitch) * d3d9::formatRows(d.format, d.height);
  // Every byte gets the same value, so alpha is filled along with the colour.
  std::memset(locked.bits, white ? 0xFF : 0, bytes);
  surface->unlockRect();
}

void addWeightedColour(float* colour, const float* other) {
  // Passing the same array twice leaves it unchanged.
  if (!colour || !other || colour == other) return;
  // Each side is weighted by its own alpha: 0.5 at alpha 0.5 plus 0.8 at alpha 0.25 gives 0.45.
  // Sums are not clamped and can exceed 1.
  for (int i = 0; i < 3; ++i) colour[i] = colour[i] * colour[3] + other[i] * other[3];
  // Set after the loop, which still needs the old alpha. With weight 1 the sum so far enters the
  // next call at full strength.
  colour[3] = 1.0f;
}

}  // namespace render

/*
 * Supplies the arithmetic and drawing steps for full-screen effects: sample offsets and weights
 * for down-scaling and blurs, quads in screen coordinates, and helpers that capture, clear and
 * combine textures. The offset functions fill arrays owned by the caller and touch no device. Both
 * public quad functions work out a rectangle and pass it to drawScreenQuad, with texture
 * coordinates such as getTextureCoords computes. Failed device calls are mostly logged with their
 * call site and reported through the return value.
 */
#include "render/post_processing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/config_table.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
using d3d9::FAILED;
using platform::HResult;

namespace {

// The size of one texel in texture coordinates; the size must not be 0.
float inverse(uint32_t size) { return 1.0f / static_cast<float>(size); }

HResult invalidArgument(D3dCallSite site) {
  logD3dError(site, platform::E_INVALIDARG);
  return platform::E_INVALIDARG;
}

// On failure width and height are left untouched, so callers have to test the result first.
HResult topLevelSize(d3d9::Texture9* texture, uint32_t* width, uint32_t* height, D3dCallSite site) {
  d3d9::SurfaceDesc desc;
  if (const HResult r = texture->getLevelDesc(0, &desc); FAILED(r)) {
    logD3dError(site, r);
    return r;
  }
  *width = desc.width;
  *height = desc.height;
  return 0;
}

// Position already in screen space, then one pair of texture coordinates. The order has to match
// the D3DFVF_XYZRHW and D3DFVF_TEX1 format set in drawScreenQuad.
struct ScreenVertex {
  float x, y, z, rhw, u, v;
};
// Six floats without padding; the size is also the stride given to the draw call.
static_assert(sizeof(ScreenVertex) == 24);

bool drawScreenQuad(D3D9Renderer& r, float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax,
                    float vMax) {
  if (!r.device) {
    logD3dFailure(D3dCallSite::PostQuadWithoutDevice);
    return false;
  }
  // Strip order: top left, top right, bottom left, bottom right, which makes two triangles. With
  // rhw 1 the texture is laid on without perspective.
  const ScreenVertex quad[4] = {{x0, y0, 0.5f, 1.0f, uMin, vMin},
                                {x1, y0, 0.5f, 1.0f, uMax, vMin},
                                {x0, y1, 0.5f, 1.0f, uMin, vMax},
                                {x1, y1, 0.5f, 1.0f, uMax, vMax}};
  HResult result = r.device->setFVF(d3d9::D3DFVF_XYZRHW | d3d9::D3DFVF_TEX1);
  // Depth is off so that the quad is not hidden by what was drawn before. It goes back on after a
  // failed draw too, and is left on whatever its state was before the call.
  r.setDepthEnabled(0);
  if (!FAILED(result)) result = r.device->drawPrimitiveUP(d3d9::D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  r.setDepthEnabled(1);
  if (FAILED(result)) {
    logD3dError(D3dCallSite::PostQuadDraw, result);
    return false;
  }
  return true;
}

// Both formats keep the bytes in the order B, G, R and then alpha or unused, which copyGreyToAlpha
// relies on.
bool isTexel32(uint32_t format) { return format == d3d9::D3DFMT_A8R8G8B8 || format == d3d9::D3DFMT_X8R8G8B8; }

}  // namespace

// rho is the standard deviation and must not be 0. With rho 1 the centre gives about 0.399 and a
// distance of 1 about 0.242. The factor is that of a one-dimensional curve, so weights over a grid
// don't sum to 1 by themselves.
float gaussianWeight(float x, float y, float rho) {
  const float g = 1.0f / std::sqrt(2.0f * std::numbers::pi_v<float> * rho * rho);
  return g * std::exp(-(x * x + y * y) / (2.0f * rho * rho));
}

// A 4 x 4 grid of samples one texel apart and centred on 0: the columns lie at -1.5, -0.5, 0.5 and
// 1.5 texels, so at width 256 the first is -1.5 / 256, about -0.0059.
void downScale4x4Offsets(uint32_t width, uint32_t height, SampleOffset out[16]) {
  const float tu = inverse(width), tv = inverse(height);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      out[4 * row + column] = {(static_cast<float>(column) - 1.5f) * tu, (static_cast<float>(row) - 1.5f) * tv};
    }
  }
}

void downScale2x2Offsets(uint32_t width, uint32_t height, SampleOffset out[4]) {
  const float tu = inverse(width), tv = inverse(height);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      out[2 * row + column] = {(static_cast<float>(column) - 0.5f) * tu, (static_cast<float>(row) - 0.5f) * tv};
    }
  }
}

void gaussBlur5x5Offsets(uint32_t width, uint32_t height, SampleOffset offsets[13], SampleWeight weights[13],
                         float multiplier) {
  const float tu = inverse(width), tv = inverse(height);
  float total = 0.0f;
  int n = 0;
  for (int x = -2; x <= 2; ++x) {
    for (int y = -2; y <= 2; ++y) {
      // Keeps the diamond around the centre: 1 + 3 + 5 + 3 + 1 = 13 samples, exactly the length of
      // both arrays. A wider limit would write past their end.
      if (std::abs(x) + std::abs(y) > 2) continue;
      offsets[n] = {static_cast<float>(x) * tu, static_cast<float>(y) * tv};
      const float g = gaussianWeight(static_cast<float>(x), static_cast<float>(y), 1.0f);
      weights[n] = {g, g, g, g};
      total += g;
      ++n;
    }
  }
  // Dividing by the sum makes the weights add up to the multiplier. The raw sum is about 2.17, so
  // with multiplier 1 the centre falls from 0.399 to about 0.184.
  const float scale = 1.0f / total;
  for (int i = 0; i < 13; ++i) {
    SampleWeight& w = weights[i];
    w = {w.r * scale * multiplier, w.g * scale * multiplier, w.b * scale * multiplier, w.a * scale * multiplier};
  }
}

// Samples along one axis: the centre, seven on the positive side, then their mirror images. The
// colour weights are not normalised; with deviation 3 they add up to about 0.99 times the
// multiplier. The fourth weight is 1 in each sample.
void bloomOffsets(uint32_t size, float offsets[15], SampleWeight weights[15], float deviation, float multiplier) {
  const float g0 = gaussianWeight(0.0f, 0.0f, deviation) * multiplier;
  offsets[0] = 0.0f;
  weights[0] = {g0, g0, g0, 1.0f};
  for (int i = 1; i < 8; ++i) {
    offsets[i] = static_cast<float>(i) / static_cast<float>(size);
    const float g = gaussianWeight(static_cast<float>(i), 0.0f, deviation) * multiplier;
    weights[i] = {g, g, g, 1.0f};
  }
  // Entry 8 mirrors entry 1 and entry 14 mirrors entry 7, so the loop above has to run first.
  for (int i = 8; i < 15; ++i) {
    offsets[i] = -offsets[i - 7];
    weights[i] = weights[i - 7];
  }
}

void bloomOffsetsUnscaled(uint32_t size, float offsets[15], SampleWeight weights[15], float deviation) {
  bloomOffsets(size, offsets, weights, deviation, 1.0f);
}

HResult getTextureRect(d3d9::Texture9* texture, d3d9::Rect* out) {
  if (!texture || !out) return invalidArgument(D3dCallSite::PostTextureRectArgument);
  uint32_t w = 0, h = 0;
  if (const HResult r = topLevelSize(texture, &w, &h, D3dCallSite::PostTextureRectLevel); FAILED(r)) return r;
  *out = {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return 0;
}

// Starts from the full range 0 to 1, which a null rectangle leaves alone. The result is written
// only at the end, so a failure leaves out unchanged.
HResult getTextureCoords(d3d9::Texture9* source, const d3d9::Rect* sourceRect, d3d9::Texture9* destination,
                         const d3d9::Rect* destinationRect, TextureCoords* out) {
  if (!source || !destination || !out) return invalidArgument(D3dCallSite::PostTextureCoordsArgument);
  TextureCoords c{0.0f, 0.0f, 1.0f, 1.0f};
  if (sourceRect) {
    uint32_t w = 0, h = 0;
    if (const HResult r = topLevelSize(source, &w, &h, D3dCallSite::PostTextureCoordsLevel); FAILED(r)) return r;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.uMin += static_cast<float>(sourceRect->left) / fw;
    c.vMin += static_cast<float>(sourceRect->top) / fh;
    // A rectangle from 64 to 192 in a texture 256 wide gives 0.25 to 0.75. The difference is
    // unsigned, so right and bottom must not exceed the texture's size.
    c.uMax -= static_cast<float>(w - static_cast<uint32_t>(sourceRect->right)) / fw;
    c.vMax -= static_cast<float>(h - static_cast<uint32_t>(sourceRect->bottom)) / fh;
  }
  if (destinationRect) {
    uint32_t w = 0, h = 0;
    if (const HResult r = topLevelSize(destination, &w, &h, D3dCallSite::PostTextureCoordsLevel); FAILED(r)) return r;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // The opposite signs to the source: the margins around the rectangle push the coordinates
    // outside 0 to 1. From 32 to 96 in a width of 128, 0 becomes -0.25 and 1 becomes 1.25.
    c.uMin -= static_cast<float>(destinationRect->left) / fw;
    c.vMin -= static_cast<float>(destinationRect->top) / fh;
    c.uMax += static_cast<float>(w - static_cast<uint32_t>(destinationRect->right)) / fw;
    c.vMax += static_cast<float>(h - static_cast<uint32_t>(destinationRect->bottom)) / fh;
  }
  *out = c;
  return 0;
}

bool drawGameViewQuad(D3D9Renderer& r, float uMin, float vMin, float uMax, float vMax) {
  const auto height = static_cast<uint32_t>(core::gConfig().getConfigInt(cfg::kHeight));
  const auto backHeight = static_cast<uint32_t>(r.backBufferHeight());
  // Centres the view vertically: a height of 900 in a back buffer of 1080 leaves 90 rows above,
  // and the quad runs from 89.5 to 989.5. The configured height must not exceed that of the back
  // buffer, as the subtraction is unsigned.
  const uint32_t offset = (backHeight - height) / 2;
  const float x1 = static_cast<float>(r.backBufferWidth()) - 0.5f;
  const float y0 = static_cast<float>(offset) - 0.5f;
  const float y1 = static_cast<float>(height + offset) - 0.5f;
  return drawScreenQuad(r, -0.5f, y0, x1, y1, uMin, vMin, uMax, vMax);
}

bool drawRenderTargetQuad(D3D9Renderer& r, float uMin, float vMin, float uMax, float vMax) {
  if (!r.device) {
    logD3dFailure(D3dCallSite::PostQuadWithoutDevice);
    return false;
  }
  d3d9::Surface9* target = nullptr;
  if (const HResult result = r.device->getRenderTarget(0, &target); FAILED(result)) {
    logD3dError(D3dCallSite::PostQuadTarget, result);
    return false;
  }
  d3d9::SurfaceDesc desc;
  const HResult result = target->getDesc(&desc);
  // getRenderTarget added a reference. It is dropped before the result is tested, so the failure
  // path gives it back too.
  target->release();
  if (FAILED(result)) {
    logD3dError(D3dCallSite::PostQuadTarget, result);
    return false;
  }
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
  // with pixels: a target 256 wide spans -0.5 to 255.5.
  return drawScreenQuad(r, -0.5f, -0.5f, static_cast<float>(desc.width) - 0.5f, static_cast<float>(desc.height) - 0.5f,
                        uMin, vMin, uMax, vMax);
}

// Fills the top level only; smaller levels keep their content.
void clearTexture(d3d9::Texture9* texture, bool white) {
  if (!texture) return;
  d3d9::Surface9* top = nullptr;
  if (FAILED(texture->getSurfaceLevel(0, &top)) || !top) return;
  fillSurface(top, white);
  top->release();
}

HResult captureMainTarget(D3D9Renderer& r, d3d9::Texture9* texture) {
  if (!r.device || !texture) return platform::E_INVALIDARG;
  d3d9::Surface9* top = nullptr;
  if (const HResult result = texture->getSurfaceLevel(0, &top); FAILED(result)) {
    logD3dError(D3dCallSite::PostCaptureLevel, result);
    return result;
  }
  // Without rectangles the whole back buffer is scaled to the whole top level, filtered linearly
  // when the sizes differ.
  const HResult result = r.device->stretchRect(r.backBufferSurface, nullptr, top, nullptr, d3d9::D3DTEXF_LINEAR);
  top->release();
  if (FAILED(result)) {
    logD3dError(D3dCallSite::PostCaptureStretch, result);
    return result;
  }
  return 0;
}

// Writes the brightness of the source into the alpha byte of the destination and leaves its colour
// bytes alone. It covers the levels both textures have and, in each, the area common to both.
HResult copyGreyToAlpha(d3d9::Texture9* destination, d3d9::Texture9* source) {
  if (!destination || !source) return invalidArgument(D3dCallSite::PostGreyArgument);
  const uint32_t levels = std::min(destination->getLevelCount(), source->getLevelCount());
  for (uint32_t level = 0; level < levels; ++level) {
    d3d9::SurfaceDesc to, from;
    if (FAILED(destination->getLevelDesc(level, &to)) || FAILED(source->getLevelDesc(level, &from))) break;
    // Checked before locking, so this return leaves no level of either texture locked.
    if (!isTexel32(to.format) || !isTexel32(from.format)) return invalidArgument(D3dCallSite::PostGreyArgument);
    d3d9::LockedRect read, write;
    if (const HResult r = source->lockRect(level, &read, nullptr, d3d9::D3DLOCK_READONLY); FAILED(r)) {
      logD3dError(D3dCallSite::PostGreyLock, r);
      return r;
    }
    if (const HResult r = destination->lockRect(level, &write, nullptr, 0); FAILED(r)) {
      source->unlockRect(level);
      logD3dError(D3dCallSite::PostGreyLock, r);
      return r;
    }
    const uint32_t width = std::min(to.width, from.width), height = std::min(to.height, from.height);
    for (uint32_t y = 0; y < height; ++y) {
      const auto* in = static_cast<const uint8_t*>(read.bits) + static_cast<size_t>(y) * read.pitch;
      auto* out = static_cast<uint8_t*>(write.bits) + static_cast<size_t>(y) * write.pitch;
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* texel = in + 4 * x;  // B, G, R, A
        // 0.334 is slightly above a third: white gives 765 * 0.334 = 255.51, which the limit
        // brings to 255 before the cast to a byte. The bytes 100, 150 and 200 give 150.
        const float grey = static_cast<float>(texel[0] + texel[1] + texel[2]) * 0.334f;
        out[4 * x + 3] = static_cast<uint8_t>(std::min(grey, 255.0f));
      }
    }
    destination->unlockRect(level);
    source->unlockRect(level);
  }
  return 0;
}

}  // namespace render

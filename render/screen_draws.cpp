// Draws in screen pixels: lines and textured quads of the interface, the
// aiming mark, and a debug view of a device texture. Corners are converted
// to clip space, so the binding's view and projection are identity unless
// the caller hands in its own.
#include "core/colour.h"
#include "core/config_table.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/font_cache.h"
#include "render/vertex_formats.h"

namespace render {

using namespace platform::d3d9;

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint32_t kWhitePacked = 0xFFFFFFFFu;

platform::d3dx::Matrix identityMatrix() {
  platform::d3dx::Matrix m;
  platform::d3dx::matrixIdentity(&m);
  return m;
}

// The flat draw kind bound with the texture and matrices; the kind is
// cleared again whatever the outcome.
bool bindFlat(D3D9Renderer& r, TextureHandle texture, const float* world, const float* view, const float* projection) {
  // The kind is renderer state, not an argument of bindDrawShader, so it has to be set before the
  // call; a return between the two assignments would leave 6 behind for later draws.
  r.drawKind = 6;
  const bool bound = r.bindDrawShader(texture, world, view, projection, kWhite, kWhite);
  r.drawKind = -1;
  if (!bound) logD3dFailure(D3dCallSite::ScreenDrawBinding);
  return bound;
}

// The vertices through the main buffer as one draw; false on any failure (logged).
bool drawScreenVertices(D3D9Renderer& r, const LitVertex* vertices, uint32_t count, uint32_t primitive,
                        uint32_t primitives) {
  if (!r.device) {
    logD3dFailure(D3dCallSite::ScreenDrawWithoutDevice);
    return false;
  }
  // The vertices are copied raw into the buffer, so this declaration has to match the layout of
  // LitVertex.
  if (const HResult e = r.device->setVertexDeclaration(r.litVertexDeclaration); FAILED(e)) {
    logD3dError(D3dCallSite::ScreenDrawDeclaration, e);
    return false;
  }
  if (const HResult e = r.device->setStreamSource(0, r.mainVertexBuffer.buffer, 0, r.mainVertexBuffer.stride);
      FAILED(e)) {
    logD3dError(D3dCallSite::ScreenDrawStream, e);
    return false;
  }
  // lockVertices fills start with the index of the first vertex to write, which the draw needs
  // because the stream is set at offset 0. With start 100, a quad goes into vertices 100 to 103
  // and the strip reads from 100.
  uint32_t start = 0;
  auto* write = static_cast<LitVertex*>(r.mainVertexBuffer.lockVertices(count, &start, false));
  if (!write) return false;
  std::copy(vertices, vertices + count, write);
  // The buffer must be unlocked before the draw, as Direct3D 9 does not draw from a locked vertex
  // buffer.
  if (!r.mainVertexBuffer.unlockVertices(static_cast<int32_t>(count))) return false;
  if (const HResult e = r.device->drawPrimitive(primitive, start, primitives); FAILED(e)) {
    logD3dError(D3dCallSite::ScreenDrawDraw, e);
    return false;
  }
  return true;
}

LitVertex screenVertex(float x, float y, uint32_t colour, float u, float v) {
  return LitVertex{pixelToClipX(x), pixelToClipY(y), 0.0f, 0.0f, 0.0f, 0.0f, colour, u, v};
}

}  // namespace

// The scales apply after the conversion to clip space, so they work about the screen centre: with
// scaleX 0.5 an end at clip x 1.0 lands at 0.5. Both ends lie at depth 1.0, where screenVertex
// gives 0.0.
bool D3D9Renderer::drawScreenLine(const float* from, const float* to, const float* colour, float scaleX, float scaleY) {
  const platform::d3dx::Matrix identity = identityMatrix();
  if (!bindFlat(*this, redTexture, identity.data(), identity.data(), identity.data())) return false;
  const uint32_t c = core::packColour(colour[0], colour[1], colour[2], colour[3]);
  const LitVertex v[2] = {
      {pixelToClipX(from[0]) * scaleX, pixelToClipY(from[1]) * scaleY, 1.0f, 0, 0, 0, c, 0, 0},
      {pixelToClipX(to[0]) * scaleX, pixelToClipY(to[1]) * scaleY, 1.0f, 0, 0, 0, c, 0, 0},
  };
  return drawScreenVertices(*this, v, 2, D3DPT_LINELIST, 1);
}

// The rectangle holds left, top, right and bottom in pixels. A null world or projection matrix is
// replaced by identity on its own, without affecting the other.
bool D3D9Renderer::drawScreenQuad(const int32_t* rect, int32_t alignment, const char16_t* text, TextureHandle texture,
                                  int32_t font, const float* textColour, float u, float v, const float* quadColour,
                                  bool flip, const float* worldMatrix, const float* projectionMatrixIn) {
  const platform::d3dx::Matrix identity = identityMatrix();
  if (!bindFlat(*this, texture, worldMatrix ? worldMatrix : identity.data(), identity.data(),
                projectionMatrixIn ? projectionMatrixIn : identity.data())) {
    return false;
  }
  const uint32_t c = core::packColour(quadColour[0], quadColour[1], quadColour[2], quadColour[3]);
  const float left = static_cast<float>(rect[0]), top = static_cast<float>(rect[1]);
  const float right = static_cast<float>(rect[2]), bottom = static_cast<float>(rect[3]);
  // Flipped, the image is read from the bottom of the used area to the texture's bottom edge.
  const float vTop = flip ? v : 0.0f, vBottom = flip ? 1.0f : v;
  // Corners go top left, top right, bottom left, bottom right, so the strip forms two triangles
  // over the rectangle. With v 0.75 the rows run from 0 to 0.75, or from 0.75 to 1.0 when flipped.
  const LitVertex quad[4] = {screenVertex(left, top, c, 0.0f, vTop), screenVertex(right, top, c, u, vTop),
                             screenVertex(left, bottom, c, 0.0f, vBottom), screenVertex(right, bottom, c, u, vBottom)};
  drawScreenVertices(*this, quad, 4, D3DPT_TRIANGLESTRIP, 2);
  // The text is issued after the quad, whose area it shares; alignment 0 suppresses it just as an
  // empty string does.
  if (text && text[0] != 0 && alignment != 0) {
    const float shadow[4] = {0.0f, 0.0f, 1.0f, textColour[3]};
    gFontCache().drawText(TextRect{rect[0], rect[1], rect[2], rect[3]}, alignment, font, text, textColour, true,
                          shadow);
  }
  return true;
}

bool D3D9Renderer::drawAimingMark() {
  // Reports success without drawing, which keeps the mark out of a requested screenshot.
  if (screenshotRequested) return true;
  const platform::d3dx::Matrix identity = identityMatrix();
  if (!bindFlat(*this, reticleTexture, identity.data(), identity.data(), identity.data())) return false;
  const auto& config = core::gConfig();
  // The shift halves and drops an odd pixel. 1366 by 768 gives the centre 683, 384, so the mark
  // covers x 667 to 699 and y 368 to 400.
  const float cx = static_cast<float>(config.getConfigInt(cfg::kWidth) >> 1);
  const float cy = static_cast<float>(config.getConfigInt(cfg::kHeight) >> 1);
  LitVertex mark[4] = {screenVertex(cx - 16.0f, cy - 16.0f, kWhitePacked, 0.0f, 0.0f),
                       screenVertex(cx + 16.0f, cy - 16.0f, kWhitePacked, 1.0f, 0.0f),
                       screenVertex(cx - 16.0f, cy + 16.0f, kWhitePacked, 0.0f, 1.0f),
                       screenVertex(cx + 16.0f, cy + 16.0f, kWhitePacked, 1.0f, 1.0f)};
  mark[0].nz = -1.0f;
  return drawScreenVertices(*this, mark, 4, D3DPT_TRIANGLESTRIP, 2);
}

bool D3D9Renderer::drawDeviceTextureView(DeviceTextureId id, const int32_t* rect, const char16_t* label) {
  // A negative id is caught before the cast, which would turn -1 into the index 4294967295.
  DeviceTextureRecord* entry = id >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(id)) : nullptr;
  if (!entry || !entry->texture) {
    logD3dFailure(D3dCallSite::TextureViewMissing);
    return false;
  }
  const platform::d3dx::Matrix identity = identityMatrix();
  if (!bindFlat(*this, redTexture, identity.data(), identity.data(), identity.data())) return false;
  // The binding takes a texture handle while the record holds a device texture, so redTexture is
  // bound first and stage 0 is then replaced; this order has to stay.
  device->setTexture(0, entry->texture);
  const float left = static_cast<float>(rect[0]), top = static_cast<float>(rect[1]);
  const float right = static_cast<float>(rect[2]), bottom = static_cast<float>(rect[3]);
  const LitVertex quad[4] = {
      screenVertex(left, top, kWhitePacked, 0.0f, 0.0f), screenVertex(right, top, kWhitePacked, 1.0f, 0.0f),
      screenVertex(left, bottom, kWhitePacked, 0.0f, 1.0f), screenVertex(right, bottom, kWhitePacked, 1.0f, 1.0f)};
  const bool drawn = drawScreenVertices(*this, quad, 4, D3DPT_TRIANGLESTRIP, 2);
  // The label gets a strip 128 pixels wide left of the rectangle: with a left edge of 200 it runs
  // from 72 to 200. The result still tells of the quad alone.
  if (label && label[0] != 0) {
    gFontCache().drawText(TextRect{rect[0] - 128, rect[1], rect[0], rect[3]}, 1, 0, label, kWhite, true, kWhite);
  }
  return drawn;
}

}  // namespace render

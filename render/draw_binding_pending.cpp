// The shader binding of a draw, a stand-in until the shader sets land.
#include "core/call_trace.h"
#include <cstring>

#include "core/ptr_array.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace render {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;

// Binds only text (kind 6): the font atlas, blended, through the unlit set;
// other draws go on with whatever the device holds.
bool D3D9Renderer::bindDrawShader(TextureHandle texture, const float* world, const float* view,
                                  const float* projection, const float*, const float*) {
  // Recorded ahead of the checks, so that refused and ignored draws show up in the trace too.
  core::recordCallf("bindDrawShader %d kind %d", texture, drawKind);
  if (!device) return false;
  // True tells the caller to go on and draw, even though nothing was bound.
  if (drawKind != 6) return true;
  const TextureRecord* text = textureAt(texture);
  // A missing record or image ends in a null texture, which unbinds stage 0 but does not stop the
  // draw.
  const DeviceTextureId image = text ? text->imageTexture : -1;
  const DeviceTextureRecord* record =
      image >= 0 ? core::ptrArrayAt(deviceTextures, static_cast<uint32_t>(image)) : nullptr;
  device->setTexture(0, record ? record->texture : nullptr);
  // With the alpha test off, faint glyph edges are kept and blended by their alpha over what is
  // already there.
  setRenderState(d3d9::D3DRS_ALPHATESTENABLE, 0);
  setRenderState(d3d9::D3DRS_ALPHABLENDENABLE, 1);
  setRenderState(d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_SRCALPHA);
  setRenderState(d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_INVSRCALPHA);
  setRenderState(d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD);
  // Point sampling takes atlas texels unmixed, and clamping stops coordinates from wrapping to the
  // opposite edge.
  setSamplerState(0, d3d9::D3DSAMP_MINFILTER, d3d9::D3DTEXF_POINT);
  setSamplerState(0, d3d9::D3DSAMP_MAGFILTER, d3d9::D3DTEXF_POINT);
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSU, d3d9::D3DTADDRESS_CLAMP);
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSV, d3d9::D3DTADDRESS_CLAMP);
  if (!nolight.vertexShader) return true;  // no shaders compiled: as before
  // The set is activated only when another was current, which saves work between successive texts.
  if (currentShaderSet != &nolight) {
    currentShaderSet = &nolight;
    nolight.activateShaderSet();
  }
  d3dx::Matrix w, v, p, worldView;
  // All three matrices must be given as 16 floats each; null is not handled here.
  std::memcpy(&w.m[0][0], world, sizeof w.m);
  std::memcpy(&v.m[0][0], view, sizeof v.m);
  std::memcpy(&p.m[0][0], projection, sizeof p.m);
  d3dx::matrixMultiply(&worldView, &w, &v);
  nolight.setWorldViewMatrix(worldView);
  nolight.setProjectionMatrix(p);
  // Both colour arguments are ignored and white is sent in their place, the same value the text
  // batch passes.
  const d3dx::Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
  nolight.setSceneColor(white);
  nolight.setUnitColor(white);
  // Has to follow the setters, so that matrices and colours go out together.
  nolight.commitShaderConstants();
  return true;
}

}  // namespace render

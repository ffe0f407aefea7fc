/*
 * Resets and pins cached device states, binds shader pairs, and sets the renderer's default, depth
 * and stencil states. The stencil calls form a sequence: the defaults make drawn pixels write 0,
 * floors drawn as shadow receivers write 1, and the shadow draw then passes only where a 1 is
 * left. Each begin call needs its end call, which puts the stencil defaults back.
 */
#include "render/render_state_cache.h"

#include <algorithm>

#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;

// Sends nothing to the device; it only forgets, so the next set of each state goes through even if
// the value is the same.
void RenderStateCache::reset() {
  std::fill(std::begin(renderStates), std::end(renderStates), Entry{});
  std::fill(std::begin(stageStates), std::end(stageStates), kUnknownState);
  std::fill(std::begin(samplerStates), std::end(samplerStates), kUnknownState);
}

void RenderStateCache::lockRenderState(d3d9::Device9* device, uint32_t state, uint32_t value) {
  if (state >= kCachedRenderStates) {
    sendRenderState(device, state, value);
    return;
  }
  // The first lock wins: a second one changes neither value nor pin. The pin is set last because
  // setRenderState ignores pinned states.
  if (renderStates[state].pinned) return;
  setRenderState(device, state, value);
  renderStates[state].pinned = 1;
}

void RenderStateCache::unlockRenderState(d3d9::Device9* device, uint32_t state, uint32_t value) {
  if (state >= kCachedRenderStates || !renderStates[state].pinned) return;
  // The pin must go first, or the set below would be ignored. Sets made during the pin were
  // dropped, so the caller passes the value that is to hold from here on.
  renderStates[state].pinned = 0;
  setRenderState(device, state, value);
}

bool activateShaderSet(d3d9::Device9* device, d3d9::VertexShader9* vertexShader, d3d9::PixelShader9* pixelShader) {
  if (!device) {
    logD3dFailure(D3dCallSite::ActivateVertexShader);
    return false;
  }
  if (const platform::HResult r = device->setVertexShader(vertexShader); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::ActivateVertexShader, r);
    return false;
  }
  // If this fails, the new vertex shader stays bound.
  if (const platform::HResult r = device->setPixelShader(pixelShader); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::ActivatePixelShader, r);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the renderer's states

using namespace platform::d3d9;

void D3D9Renderer::setStencilDefaults() {
  setRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  setRenderState(D3DRS_STENCILREF, 0);
  setRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  // With ALWAYS and REPLACE, a pixel that passes the depth test stores the reference value. A wall
  // drawn later in front of a marked floor thus turns its 1 back into 0 and gets no shadow.
  setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
}

void D3D9Renderer::applyDefaultDeviceStates() {
  setStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  setStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  setStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  setStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  setStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  setStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  setRenderState(D3DRS_DEPTHBIAS, 0);
  setRenderState(D3DRS_STENCILENABLE, 1);
  setStencilDefaults();
}

void D3D9Renderer::setDepthEnabled(uint32_t on) {
  setRenderState(D3DRS_ZWRITEENABLE, on);
  setRenderState(D3DRS_ZENABLE, on != 0 ? 1u : 0u);
}

// Answers from the cache without asking the device; a value not known yet reads as disabled.
bool D3D9Renderer::isDepthEnabled() { return stateCache.renderState(D3DRS_ZENABLE) == 1; }

void D3D9Renderer::setWireframe(bool on) {
  RendererBase::setWireframe(on);
  setRenderState(D3DRS_FILLMODE, on ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

bool D3D9Renderer::resetShaderBinding() {
  currentShaderSet = nullptr;
  return true;
}

// Floors drawn between these two write 1 into the stencil buffer where they
// pass the depth test; unit shadows are then drawn only there.
void D3D9Renderer::beginShadowReceivers() { setRenderState(D3DRS_STENCILREF, 1); }

void D3D9Renderer::endShadowReceivers() { setStencilDefaults(); }

void D3D9Renderer::beginShadowDraw() {
  setDepthEnabled(0);
  setRenderState(D3DRS_STENCILREF, 1);
  // The pass operation is still REPLACE, so a shadow writes 1 over 1 and the mark survives for the
  // next overlapping shadow.
  setRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
}

void D3D9Renderer::endShadowDraw() {
  setDepthEnabled(1);
  setStencilDefaults();
}

}  // namespace render

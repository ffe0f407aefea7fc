// Single render states the callers switch: culling, colour writes, depth
// comparison and bias, the depth pre-pass pair, the room pre-pass's target
// bracket, and the shift of interface coordinates for a back buffer that is
// not as tall as the configured height. All go through the state cache.
#include <cstring>

#include "core/config_table.h"
#include "platform/d3d9/gl_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

using namespace platform::d3d9;

void D3D9Renderer::setCullMode(int32_t mode) {
  RendererBase::setCullMode(mode);
  // Another value is kept for the callers that put it back, but means nothing to the device.
  static constexpr uint32_t kCull[3] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE};
  if (mode >= 0 && mode <= 2) setRenderState(D3DRS_CULLMODE, kCull[mode]);
}

void D3D9Renderer::setColorWrite(bool on) { setRenderState(D3DRS_COLORWRITEENABLE, on ? 15u : 0u); }

void D3D9Renderer::setDepthFunction(int32_t function) {
  // 0 never ... 7 always are the device's comparisons 1 to 8.
  if (function >= 0 && function <= 7) setRenderState(D3DRS_ZFUNC, static_cast<uint32_t>(function) + D3DCMP_NEVER);
}

int32_t D3D9Renderer::depthFunction() {
  const uint32_t cached = stateCache.renderState(D3DRS_ZFUNC);
  // Less-or-equal and a cache that holds no value yet both read as 3.
  if (cached < D3DCMP_NEVER || cached > D3DCMP_ALWAYS || cached == D3DCMP_LESSEQUAL) return 3;
  return static_cast<int32_t>(cached - D3DCMP_NEVER);
}

float D3D9Renderer::depthBias() {
  const uint32_t bits = stateCache.renderState(D3DRS_DEPTHBIAS);
  float bias;
  std::memcpy(&bias, &bits, sizeof bias);
  return bias;
}

void D3D9Renderer::setDepthBias(float bias) {
  uint32_t bits;
  std::memcpy(&bits, &bias, sizeof bits);
  setRenderState(D3DRS_DEPTHBIAS, bits);
}

void D3D9Renderer::beginDepthPrepass() {
  setDepthFunction(3);
  setColorWrite(false);
  auto& config = core::gConfig();
  savedLightingModel = config.getConfigInt(cfg::kLightingModel);
  config.setConfigInt(cfg::kLightingModel, 3);
}

void D3D9Renderer::markFramePass(const char* name) { platform::d3d9::markFramePass(name); }

void D3D9Renderer::beginColorPass() {
  setDepthFunction(2);
  setColorWrite(true);
  core::gConfig().setConfigInt(cfg::kLightingModel, savedLightingModel);
}

bool D3D9Renderer::beginRoomPrepass() {
  // What is in force now is what restoreMainTarget sets back once the
  // pre-pass has drawn into its own target with its own camera.
  savedViewMatrix = viewMatrix;
  savedProjectionMatrix = projectionMatrix;
  if (!device) return true;
  if (mainTargetColour) mainTargetColour->release();
  mainTargetColour = nullptr;
  if (const HResult r = device->getRenderTarget(0, &mainTargetColour); FAILED(r)) {
    logD3dError(D3dCallSite::SaveMainTarget, r);
    mainTargetColour = nullptr;
  }
  if (mainTargetDepth) mainTargetDepth->release();
  mainTargetDepth = nullptr;
  if (const HResult r = device->getDepthStencilSurface(&mainTargetDepth); FAILED(r)) {
    logD3dError(D3dCallSite::SaveMainDepth, r);
    mainTargetDepth = nullptr;
  }
  return true;
}

bool D3D9Renderer::restoreMainTarget() {
  viewMatrix = savedViewMatrix;
  projectionMatrix = savedProjectionMatrix;
  if (device) {
    // Without a recorded target the one in force stays: a null render target 0 is refused anyway.
    if (mainTargetColour) {
      if (const HResult r = device->setRenderTarget(0, mainTargetColour); FAILED(r)) {
        logD3dError(D3dCallSite::RestoreMainTarget, r);
      }
    }
    if (mainTargetDepth) {
      if (const HResult r = device->setDepthStencilSurface(mainTargetDepth); FAILED(r)) {
        logD3dError(D3dCallSite::RestoreMainDepth, r);
      }
    }
  }
  setDepthFunction(3);
  return true;
}

namespace {
// Half the difference between the back buffer's height and the configured
// one, halved toward zero; 0 when they agree.
int32_t heightOffset(D3D9Renderer& r) {
  const int32_t difference = r.backBufferHeight() - core::gConfig().getConfigInt(cfg::kHeight);
  return difference / 2;
}
}  // namespace

int32_t D3D9Renderer::offsetRectForScreenHeight(int32_t* rect) {
  const int32_t offset = heightOffset(*this);
  if (rect) rect[1] -= offset;
  return offset;
}

int32_t D3D9Renderer::offsetPointForScreenHeight(int32_t* point) {
  const int32_t offset = heightOffset(*this);
  if (point) point[1] -= offset;
  return offset;
}

}  // namespace render

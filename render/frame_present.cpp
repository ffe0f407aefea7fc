// A frame of the renderer: begin (device check, clear, scene), end (scene,
// the optional wait for the graphics processor, screenshot, present), the
// loading picture's frame of its own, and applying the display options.
#include "core/config_table.h"
#include "core/log.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/system_layer.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/texture_manager.h"

namespace render {

using namespace platform::d3d9;

namespace {

constexpr uint32_t kQueryPollMilliseconds = 10;

}  // namespace

void D3D9Renderer::beginFrame(int32_t* status) {
  int32_t ignored = 0;
  if (!status) status = &ignored;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    *status = 2;
    return;
  }
  const HResult level = device->testCooperativeLevel();
  if (level == D3DERR_DEVICELOST) {
    *status = 1;
    return;
  }
  if (level == D3DERR_DEVICENOTRESET) {
    recreateDevice(true);
  } else if (level == D3DERR_DRIVERINTERNALERROR) {
    recreateDevice(false);
  } else if (FAILED(level)) {
    logD3dError(D3dCallSite::TestCooperativeLevel, level);
    *status = 2;
    return;
  }
  // A re-creation that failed leaves no device to draw with.
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    *status = 2;
    return;
  }

  // A depth buffer without stencil bits refuses a stencil clear, and the
  // refused clear would leave the whole frame uncleared.
  uint32_t flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
  if (md3dpp.autoDepthStencilFormat == D3DFMT_D24S8 || md3dpp.autoDepthStencilFormat == D3DFMT_D15S1) {
    flags |= D3DCLEAR_STENCIL;
  }
  if (const HResult r = device->clear(0, nullptr, flags, clearColour, 1.0f, 0); FAILED(r)) {
    logD3dError(D3dCallSite::FrameClear, r);
  }
  if (!backBufferSurface) {
    if (const HResult r = device->getRenderTarget(0, &backBufferSurface); FAILED(r)) {
      backBufferSurface = nullptr;
      logD3dError(D3dCallSite::FrameBackBuffer, r);
    }
  }
  if (!inScene) {
    if (const HResult r = device->beginScene(); FAILED(r)) {
      logD3dError(D3dCallSite::BeginScene, r);
      *status = 2;
      return;
    }
  }
  inScene = 1;
  resetShaderBinding();
  *status = 0;
}

bool D3D9Renderer::endFrame() {
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return false;
  }
  if (const HResult r = device->endScene(); FAILED(r)) {
    logD3dError(D3dCallSite::EndScene, r);
    return false;
  }
  inScene = 0;

  if (core::gConfig().getConfigInt(cfg::kQuerysync) != 0 && completionQuery) {
    if (const HResult r = completionQuery->issue(D3DISSUE_END); FAILED(r)) {
      // Nothing was issued, so there is nothing to wait for.
      logD3dError(D3dCallSite::QueryIssue, r);
    } else {
      for (;;) {
        const HResult read = completionQuery->getData(nullptr, 0, D3DGETDATA_FLUSH);
        if (FAILED(read)) {
          logD3dError(D3dCallSite::QueryRead, read);
          break;
        }
        if (read != S_FALSE) break;
        platform::sys().sleep(kQueryPollMilliseconds);
      }
    }
  }

  if (screenshotRequested) {
    takeScreenshot();
    screenshotRequested = 0;
  }

  const HResult r = device->present(nullptr, nullptr, nullptr, nullptr);
  if (r == D3DERR_DEVICELOST) {
    auto& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"device lost on present.  returning ok");
    return true;
  }
  if (FAILED(r)) {
    logD3dError(D3dCallSite::Present, r);
    return false;
  }
  return true;
}

int32_t D3D9Renderer::showLoadingScreen(bool show, const char16_t* textureName) {
  int32_t status = 0;
  if (!show) {
    releaseTexture(&loadingTexture);
    beginFrame(&status);
    resetShaderBinding();
    return 0;
  }
  // The first picture is kept until it is hidden; later names are ignored.
  if (loadingTexture == -1) loadingTexture = acquireTexture(textureName);
  if (!inScene) beginFrame(&status);
  auto& config = core::gConfig();
  const int32_t rect[4] = {0, 0, config.getConfigInt(cfg::kWidth), config.getConfigInt(cfg::kHeight)};
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  platform::d3dx::Matrix identity;
  platform::d3dx::matrixIdentity(&identity);
  drawScreenQuad(rect, 0, u"", loadingTexture, 0, kWhite, 1.0f, 1.0f, kWhite, false, &identity.m[0][0],
                 &identity.m[0][0]);
  endFrame();
  return 0;
}

int32_t D3D9Renderer::applyDisplaySettings() {
  auto& config = core::gConfig();
  if (config.getConfigInt(cfg::kLightingModel) == 2) {
    restoreGamma();
  } else {
    applyGamma(static_cast<uint32_t>(config.getConfigInt(cfg::kGammaLevel)));
  }
  compileShaders();
  if (mainTargetColour) mainTargetColour->release();
  mainTargetColour = nullptr;
  return 0;
}

bool D3D9Renderer::isInScene() { return inScene != 0; }

}  // namespace render

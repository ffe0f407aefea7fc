// A frame of the renderer: begun with a check of the device (re-created when
// it can be), cleared, and ended with the present.
#include "core/config_table.h"
#include "core/log.h"
#include "platform/system/system_layer.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
using d3d9::FAILED;
using platform::HResult;

// The status is set to 2 first, so an early return reports failure unless it set something else: 1
// for a lost device, 0 once the scene is open. A null status is accepted, the writes then going to
// a local.
void D3D9Renderer::beginFrame(int32_t* status) {
  int32_t ignored = 0;
  int32_t& s = status ? *status : ignored;
  s = 2;
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  const HResult level = device->testCooperativeLevel();
  if (level == d3d9::D3DERR_DEVICELOST) {
    s = 1;
    return;
  }
  // A device ready for reset is kept and reset, while a driver error asks for a new one. Either
  // path may change the device member, which is why it is tested again below.
  if (level == d3d9::D3DERR_DEVICENOTRESET) {
    recreateDevice(true);
  } else if (level == d3d9::D3DERR_DRIVERINTERNALERROR) {
    recreateDevice(false);
  } else if (FAILED(level)) {
    return;
  }
  if (!device) {
    logD3dFailure(D3dCallSite::NoDevice);
    return;
  }
  // A depth buffer without stencil bits refuses a stencil clear, and the
  // refused clear would leave the whole frame uncleared.
  uint32_t flags = d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER;
  if (md3dpp.autoDepthStencilFormat == d3d9::D3DFMT_D24S8 || md3dpp.autoDepthStencilFormat == d3d9::D3DFMT_D15S1) {
    flags |= d3d9::D3DCLEAR_STENCIL;
  }
  if (const HResult r = device->clear(0, nullptr, flags, clearColour, 1.0f, 0); FAILED(r)) {
    logD3dError(D3dCallSite::FrameClear, r);
  }
  // getRenderTarget adds a reference to the surface it returns, so it is asked only while none is
  // held; asking each frame would pile up references.
  if (!backBufferSurface) {
    if (const HResult r = device->getRenderTarget(0, &backBufferSurface); FAILED(r)) {
      logD3dError(D3dCallSite::FrameBackBuffer, r);
    }
  }
  // The flag is still 1 when the last frame's endScene failed or was never reached; Direct3D
  // refuses a second beginScene inside an open scene.
  if (!inScene) {
    if (const HResult r = device->beginScene(); FAILED(r)) {
      logD3dError(D3dCallSite::BeginScene, r);
      return;
    }
  }
  inScene = 1;
  resetShaderBinding();
  s = 0;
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
    if (const HResult r = completionQuery->issue(d3d9::D3DISSUE_END); FAILED(r)) {
      logD3dError(D3dCallSite::QueryIssue, r);
    } else {
      // Waits until the GPU has worked through the frame's commands. The flush flag sends the
      // queued commands off, without which the query might never finish. A pending query is not a
      // failure code, so it sleeps 10 ms and asks again; a real failure ends the wait.
      for (;;) {
        const HResult read = completionQuery->getData(nullptr, 0, d3d9::D3DGETDATA_FLUSH);
        if (read == platform::S_OK) break;
        if (FAILED(read)) {
          logD3dError(D3dCallSite::QueryRead, read);
          break;
        }
        platform::sys().sleep(10);
      }
    }
  }
  // Taken before the present, since the back buffer's contents may not survive it.
  if (screenshotRequested) {
    takeScreenshot();
    screenshotRequested = 0;
  }
  const HResult r = device->present(nullptr, nullptr, nullptr, nullptr);
  // A loss here counts as success, because the next beginFrame tests the device and reports status
  // 1 or resets it.
  if (r == d3d9::D3DERR_DEVICELOST) {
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

bool D3D9Renderer::isInScene() { return inScene != 0; }

// Forgets the binding; the constant sets arrive with the shaders.
bool D3D9Renderer::resetShaderBinding() {
  shaderBinding = nullptr;
  return true;
}

}  // namespace render

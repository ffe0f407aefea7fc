/*
 * Builds and tears down the renderer and records what it runs on: the Direct3D runtime kind from
 * the registry, the device's capabilities and its back buffer's description. Both constructors
 * share one set of defaults, and only the one given a device queries it at once. Failed queries
 * are logged and construction carries on, so the descriptions may stay at their zeroed defaults.
 */
#include "render/d3d9_renderer.h"

#include <algorithm>
#include <new>

#include "core/config_table.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/system/system_layer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;

D3D9Renderer::D3D9Renderer() {
  platform::d3dx::matrixIdentity(&savedViewMatrix);
  savedProjectionMatrix = projectionMatrix;
  core::copyText(vertexShaderMode, kRendererTextSize, u"Hardware");
  core::copyText(pixelShaderMode, kRendererTextSize, u"Hardware");
  readRuntimeKind();
  clipCursor = 1;
}

// The delegated constructor runs first, so the defaults are in place before the handed-in objects
// are stored.
D3D9Renderer::D3D9Renderer(d3d9::Direct3D9* direct3DObject, d3d9::Device9* deviceObject) : D3D9Renderer() {
  direct3D = direct3DObject;
  device = deviceObject;
  // A device made elsewhere brings the parameters it was made with: texture
  // loads check their formats against its back buffer.
  if (device) device->getPresentParameters(&md3dpp);
  readDeviceDescriptions();
}

// Meshes and slots go first, as their buffers were made by the device released after them.
D3D9Renderer::~D3D9Renderer() {
  destroyMeshesAndSlots();
  // A renderer deleted without shutdown still gives its device back.
  if (device || direct3D) releaseDeviceObjects(false);
}

void D3D9Renderer::readRuntimeKind() {
  auto& s = platform::sys();
  platform::SystemLayer::RegistryKey* key = nullptr;
  if (s.regOpenKeyEx(platform::RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Direct3D", &key) !=
      platform::ERROR_SUCCESS) {
    core::copyText(runtimeKind, kRendererTextSize, u"Not installed???");
    return;
  }
  uint32_t value = 0;
  // A value that is missing or unreadable counts as retail; only a successful read of a nonzero
  // value gives the debug text.
  const bool read = s.regQueryDword(key, u"LoadDebugRuntime", &value) == platform::ERROR_SUCCESS;
  s.regCloseKey(key);
  core::copyText(runtimeKind, kRendererTextSize, read && value != 0 ? u"Debug!" : u"Retail");
}

void D3D9Renderer::readDeviceDescriptions() {
  if (!device) return;
  if (const platform::HResult r = device->getDeviceCaps(&deviceCaps); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::ReadDeviceCaps, r);
  }
  // getBackBuffer hands over a reference, given back at the end even when getDesc fails; a
  // reference still held would make a later device reset fail.
  d3d9::Surface9* backBuffer = nullptr;
  if (const platform::HResult r = device->getBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &backBuffer);
      d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::ReadBackBuffer, r);
    return;
  }
  if (const platform::HResult r = backBuffer->getDesc(&backBufferDesc); d3d9::FAILED(r)) {
    logD3dError(D3dCallSite::ReadBackBufferDesc, r);
  }
  backBuffer->release();
}

void D3D9Renderer::notAvailable(const char16_t* operation) {
  // Compares addresses, not characters, and stores the pointer without copying the text. Pass a
  // string literal, or text that outlives the renderer.
  if (std::find(reported_.begin(), reported_.end(), operation) != reported_.end()) return;
  reported_.push_back(operation);
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"renderer: %s is not available", operation);
}

int32_t D3D9Renderer::shaderMode() { return static_cast<int32_t>(shaderModeSetting); }

bool D3D9Renderer::submitRoomSurface(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureHandle,
                                     const float*) {
  return true;
}

RendererBase* createRenderer() { return new (std::nothrow) D3D9Renderer(); }

}  // namespace render

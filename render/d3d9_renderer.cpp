#include "render/d3d9_renderer.h"

#include "core/call_trace.h"

namespace render {

RendererBase* gRenderer = nullptr;

RendererBase::~RendererBase() = default;

D3D9Renderer::D3D9Renderer() = default;
D3D9Renderer::~D3D9Renderer() = default;

bool D3D9Renderer::loadDirect3D() { return true; }
bool D3D9Renderer::createDevice() { return false; }
void D3D9Renderer::shutdownRenderer() {}

bool D3D9Renderer::recreateDevice(bool keepDevice) {
  core::recordCallf("recreateDevice %d", keepDevice ? 1 : 0);
  return true;
}

bool D3D9Renderer::resetShaderBinding() {
  core::recordCall("resetShaderBinding");
  return true;
}

bool D3D9Renderer::endFrame() {
  core::recordCall("endFrame");
  return true;
}

RendererBase* createRenderer() { return new D3D9Renderer(); }

void clearDebugDrawList() {}

}  // namespace render

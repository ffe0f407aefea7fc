#include "render/d3d9_renderer.h"

namespace render {

RendererBase* gRenderer = nullptr;

RendererBase::~RendererBase() = default;

D3D9Renderer::D3D9Renderer() = default;
D3D9Renderer::~D3D9Renderer() = default;

bool D3D9Renderer::loadDirect3D() { return true; }
bool D3D9Renderer::createDevice() { return false; }
void D3D9Renderer::shutdownRenderer() {}

RendererBase* createRenderer() { return new D3D9Renderer(); }

void clearDebugDrawList() {}

}  // namespace render

#pragma once
#include "render/renderer_base.h"

namespace render {

// Until the graphics layer lands the renderer opens no device: loading
// succeeds, device creation reports that no device was made, and no frame
// is ever begun.
class D3D9Renderer : public RendererBase {
 public:
  D3D9Renderer();
  ~D3D9Renderer() override;
  bool loadDirect3D() override;
  bool createDevice() override;
  void shutdownRenderer() override;
  bool recreateDevice(bool keepDevice) override;
  bool resetShaderBinding() override;
  bool endFrame() override;
};

RendererBase* createRenderer();

}  // namespace render

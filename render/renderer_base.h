#pragma once
// The renderer interface every subsystem draws through.

namespace render {

class RendererBase {
 public:
  virtual ~RendererBase();
  virtual bool loadDirect3D() = 0;
  virtual bool createDevice() = 0;
  virtual void shutdownRenderer() = 0;
};

// The one renderer, from start-up step 19 to shutdown.
extern RendererBase* gRenderer;

void clearDebugDrawList();

}  // namespace render

#pragma once
// The renderer interface every subsystem draws through.
#include <cstdint>

namespace render {

class RendererBase {
 public:
  virtual ~RendererBase();
  virtual bool loadDirect3D() = 0;
  virtual bool createDevice() = 0;
  virtual void shutdownRenderer() = 0;
  // Releases and re-creates the device and everything loaded on it.
  virtual bool recreateDevice(bool keepDevice) = 0;
  // Forgets the current shader-constant binding so that the next draw binds again.
  virtual bool resetShaderBinding() = 0;
  // Whether a frame has begun and not ended.
  virtual bool isInScene() { return false; }
  // Ends the scene and presents.
  virtual bool endFrame() = 0;

  uint8_t screenshotRequested = 0;
  uint8_t interfaceDrawing = 0;     // set while the interface is drawn
  int32_t drawStatsCategory = -1;   // the draw-statistics category, -1 none
};

// The one renderer, from start-up step 19 to shutdown.
extern RendererBase* gRenderer;

void clearDebugDrawList();

}  // namespace render

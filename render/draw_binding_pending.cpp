// Stand-ins the frame, text and debug draws call until their operations
// land: the shader binding of a draw and the screenshot file.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {

// Binds nothing yet: the draw goes on with whatever the device holds.
bool D3D9Renderer::bindDrawShader(TextureHandle texture, const float*, const float*, const float*, const float*,
                                  const float*) {
  core::recordCallf("bindDrawShader %d kind %d", texture, drawKind);
  return device != nullptr;
}

void D3D9Renderer::takeScreenshot() { core::recordCall("takeScreenshot"); }

}  // namespace render

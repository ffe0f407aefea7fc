// The shader binding of a draw, a stand-in until the shader sets land.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {

// Binds nothing yet: the draw goes on with whatever the device holds.
bool D3D9Renderer::bindDrawShader(TextureHandle texture, const float*, const float*, const float*, const float*,
                                  const float*) {
  core::recordCallf("bindDrawShader %d kind %d", texture, drawKind);
  return device != nullptr;
}

}  // namespace render

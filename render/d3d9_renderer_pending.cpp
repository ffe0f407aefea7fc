// Operations of the Direct3D renderer whose bodies are not built yet: each
// writes its log line once and returns its failure value (false, null, -1
// or 0) without effect. The stand-ins that device creation calls follow
// first; they only name their call.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {

void D3D9Renderer::takeScreenshot() { notAvailable(u"takeScreenshot"); }

namespace d3d9 = platform::d3d9;

int32_t D3D9Renderer::formatAdapterStats(const int32_t*, int32_t) {
  notAvailable(u"formatAdapterStats");
  return 0;
}

}  // namespace render

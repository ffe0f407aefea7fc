// Operations of the Direct3D renderer whose bodies are not built yet: each
// writes its log line once and returns its failure value (false, null, -1
// or 0) without effect. The stand-ins that device creation calls follow
// first; they only name their call.
#include "core/call_trace.h"
#include "render/d3d9_renderer.h"

namespace render {

void D3D9Renderer::takeScreenshot() { notAvailable(u"takeScreenshot"); }

namespace d3d9 = platform::d3d9;

bool D3D9Renderer::drawBox(const float*, const float*, const float*, const float*, float) {
  notAvailable(u"drawBox");
  return false;
}

bool D3D9Renderer::drawScreenLine(const float*, const float*, const float*, float, float) {
  notAvailable(u"drawScreenLine");
  return false;
}

bool D3D9Renderer::drawScreenQuad(const int32_t*, int32_t, const char16_t*, TextureHandle, int32_t, const float*, float,
                                  float, const float*, bool, const float*, const float*) {
  notAvailable(u"drawScreenQuad");
  return false;
}

bool D3D9Renderer::drawDebugLineStrip(const PointArray&, const float*) {
  notAvailable(u"drawDebugLineStrip");
  return false;
}

bool D3D9Renderer::drawDebugCrosses(const PointArray&, const float*) {
  notAvailable(u"drawDebugCrosses");
  return false;
}

bool D3D9Renderer::drawLine(const float*, const float*, const float*) {
  notAvailable(u"drawLine");
  return false;
}

bool D3D9Renderer::drawAimingMark() {
  notAvailable(u"drawAimingMark");
  return false;
}

bool D3D9Renderer::restoreMainTarget() {
  notAvailable(u"restoreMainTarget");
  return false;
}

void D3D9Renderer::beginDepthPrepass() { notAvailable(u"beginDepthPrepass"); }

void D3D9Renderer::beginColorPass() { notAvailable(u"beginColorPass"); }

void D3D9Renderer::setColorWrite(bool) { notAvailable(u"setColorWrite"); }

void D3D9Renderer::setDepthFunction(int32_t) { notAvailable(u"setDepthFunction"); }

int32_t D3D9Renderer::depthFunction() {
  notAvailable(u"depthFunction");
  return 3;
}

int32_t D3D9Renderer::formatAdapterStats(const int32_t*, int32_t) {
  notAvailable(u"formatAdapterStats");
  return 0;
}

int32_t D3D9Renderer::offsetRectForScreenHeight(int32_t*) {
  notAvailable(u"offsetRectForScreenHeight");
  return 0;
}

int32_t D3D9Renderer::offsetPointForScreenHeight(int32_t*) {
  notAvailable(u"offsetPointForScreenHeight");
  return 0;
}

float D3D9Renderer::depthBias() {
  notAvailable(u"depthBias");
  return 0.0f;
}

void D3D9Renderer::setDepthBias(float) { notAvailable(u"setDepthBias"); }

}  // namespace render

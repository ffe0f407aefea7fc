// Debug shapes beside the renderer's main drawing: the outline of a screen
// rectangle, axis markers at the debug points, the debug segments; and the
// clearing of the meshes at game start.
#include "core/colour.h"
#include "core/config_table.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/vertex_formats.h"

namespace render {

using namespace platform::d3d9;

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

LitVertex lineVertex(const Point3& p, float dx, float dy, float dz, uint32_t colour) {
  return LitVertex{p.x + dx, p.y + dy, p.z + dz, 0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f};
}

bool clutterHidden(const D3D9Renderer& r) {
  return r.screenshotRequested && core::gConfig().getConfigInt(cfg::kNoscreenshotclutter) != 0;
}

// Binds the flat draw kind with the red texture and the renderer's camera,
// then the lit declaration and the main buffer as the stream.
bool prepareLineDraw(D3D9Renderer& r) {
  if (!r.device) {
    logD3dFailure(D3dCallSite::DebugShapeWithoutDevice);
    return false;
  }
  platform::d3dx::Matrix identity;
  platform::d3dx::matrixIdentity(&identity);
  r.drawKind = 6;
  const bool bound = r.bindDrawShader(r.redTexture, &identity.m[0][0], &r.viewMatrix.m[0][0],
                                      &r.projectionMatrix.m[0][0], kWhite, kWhite);
  r.drawKind = -1;
  if (!bound) {
    logD3dFailure(D3dCallSite::DebugShapeBinding);
    return false;
  }
  if (const HResult e = r.device->setVertexDeclaration(r.litVertexDeclaration); FAILED(e)) {
    logD3dError(D3dCallSite::DebugShapeDeclaration, e);
    return false;
  }
  if (const HResult e = r.device->setStreamSource(0, r.mainVertexBuffer.buffer, 0, r.mainVertexBuffer.stride);
      FAILED(e)) {
    logD3dError(D3dCallSite::DebugShapeStream, e);
    return false;
  }
  return true;
}

// One line list through the main buffer; false on any failure (logged).
template <size_t N>
bool drawLines(D3D9Renderer& r, const LitVertex (&vertices)[N]) {
  uint32_t start = 0;
  auto* write = static_cast<LitVertex*>(r.mainVertexBuffer.lockVertices(N, &start, false));
  if (!write) return false;
  std::copy(vertices, vertices + N, write);
  if (!r.mainVertexBuffer.unlockVertices(N)) return false;
  if (const HResult e = r.device->drawPrimitive(D3DPT_LINELIST, start, N / 2); FAILED(e)) {
    logD3dError(D3dCallSite::DebugShapeDraw, e);
    return false;
  }
  return true;
}

}  // namespace

bool D3D9Renderer::drawScreenRect(const float* rect, const float* colour) {
  if (!rect) return true;
  const float corners[4][2] = {{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[2], rect[3]}, {rect[0], rect[3]}};
  for (int i = 0; i < 4; ++i) drawScreenLine(corners[i], corners[(i + 1) % 4], colour, 1.0f, 1.0f);
  return true;
}

void D3D9Renderer::drawDebugPointMarkers() {
  if (debugPoints.count == 0 || clutterHidden(*this) || !prepareLineDraw(*this)) return;
  for (uint32_t i = 0; i < debugPoints.count; ++i) {
    const Point3& p = debugPoints[i];
    // Each axis: the stroke through the point and an arrow head at its plus end.
    const LitVertex lines[18] = {
        lineVertex(p, -1.0f, 0.0f, 0.0f, kRed),     lineVertex(p, 1.0f, 0.0f, 0.0f, kRed),
        lineVertex(p, 0.75f, 0.25f, 0.0f, kRed),    lineVertex(p, 1.0f, 0.0f, 0.0f, kRed),
        lineVertex(p, 0.75f, -0.25f, 0.0f, kRed),   lineVertex(p, 1.0f, 0.0f, 0.0f, kRed),
        lineVertex(p, 0.0f, -1.0f, 0.0f, kGreen),   lineVertex(p, 0.0f, 1.0f, 0.0f, kGreen),
        lineVertex(p, -0.25f, 0.75f, 0.0f, kGreen), lineVertex(p, 0.0f, 1.0f, 0.0f, kGreen),
        lineVertex(p, 0.25f, 0.75f, 0.0f, kGreen),  lineVertex(p, 0.0f, 1.0f, 0.0f, kGreen),
        lineVertex(p, 0.0f, 0.0f, -1.0f, kBlue),    lineVertex(p, 0.0f, 0.0f, 1.0f, kBlue),
        lineVertex(p, 0.0f, -0.25f, 0.75f, kBlue),  lineVertex(p, 0.0f, 0.0f, 1.0f, kBlue),
        lineVertex(p, 0.0f, 0.25f, 0.75f, kBlue),   lineVertex(p, 0.0f, 0.0f, 1.0f, kBlue),
    };
    if (!drawLines(*this, lines)) return;
  }
}

void D3D9Renderer::drawDebugSegments() {
  // The list is emptied on every path, so segments never pile up frame after
  // frame while they cannot be drawn.
  if (debugPointsAlt.count != 0 && !clutterHidden(*this) && prepareLineDraw(*this)) {
    for (uint32_t i = 0; i < debugPointsAlt.count; ++i) {
      const Segment& s = debugPointsAlt[i];
      const LitVertex line[2] = {lineVertex(s.first, 0.0f, 0.0f, 0.0f, kGreen),
                                 lineVertex(s.second, 0.0f, 0.0f, 0.0f, kRed)};
      if (!drawLines(*this, line)) break;
    }
  }
  debugPointsAlt.count = 0;
}

}  // namespace render

// Debug shapes beside the renderer's main drawing: boxes, lines, strips and
// crosses in world space, the outline of a screen rectangle, axis markers at
// the debug points and the debug segments.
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

// The binding of the listed debug draws: flat and unlit, with the red
// texture, the given world matrix (identity when null) and the renderer's
// camera; forceUnlit is put back whether or not the binding worked.
bool prepareListDraw(D3D9Renderer& r, const float* worldMatrix) {
  if (!r.device) {
    logD3dFailure(D3dCallSite::DebugShapeWithoutDevice);
    return false;
  }
  platform::d3dx::Matrix identity;
  platform::d3dx::matrixIdentity(&identity);
  const uint8_t forceUnlit = r.forceUnlit;
  r.drawKind = 6;
  r.forceUnlit = 1;
  const bool bound = r.bindDrawShader(r.redTexture, worldMatrix ? worldMatrix : &identity.m[0][0],
                                      &r.viewMatrix.m[0][0], &r.projectionMatrix.m[0][0], kWhite, kWhite);
  r.forceUnlit = forceUnlit;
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

// Vertices through the main buffer as one draw of the primitive; false on
// any failure (logged). A list larger than the buffer cannot be locked.
bool drawVertices(D3D9Renderer& r, const LitVertex* vertices, uint32_t count, uint32_t primitive, uint32_t primitives) {
  uint32_t start = 0;
  auto* write = static_cast<LitVertex*>(r.mainVertexBuffer.lockVertices(count, &start, false));
  if (!write) return false;
  std::copy(vertices, vertices + count, write);
  if (!r.mainVertexBuffer.unlockVertices(static_cast<int32_t>(count))) return false;
  if (const HResult e = r.device->drawPrimitive(primitive, start, primitives); FAILED(e)) {
    logD3dError(D3dCallSite::DebugShapeDraw, e);
    return false;
  }
  return true;
}

template <size_t N>
bool drawLines(D3D9Renderer& r, const LitVertex (&vertices)[N]) {
  return drawVertices(r, vertices, N, D3DPT_LINELIST, N / 2);
}

uint32_t packedColour(const float* c) { return core::packColour(c[0], c[1], c[2], c[3]); }

LitVertex at(float x, float y, float z, uint32_t colour) { return LitVertex{x, y, z, 0, 0, 0, colour, 0, 0}; }

}  // namespace

bool D3D9Renderer::drawBox(const float* minCorner, const float* maxCorner, const float* colour,
                           const float* worldMatrix, float inflation) {
  if (!prepareListDraw(*this, worldMatrix)) return false;
  const float ax = minCorner[0] - inflation, ay = minCorner[1] - inflation, az = minCorner[2] - inflation;
  const float bx = maxCorner[0] + inflation, by = maxCorner[1] + inflation, bz = maxCorner[2] + inflation;
  const uint32_t c = packedColour(colour);
  // The ring at the top, the ring at the bottom, then the four uprights.
  const LitVertex v[24] = {
      at(ax, by, az, c), at(ax, by, bz, c), at(ax, by, bz, c), at(bx, by, bz, c), at(bx, by, bz, c), at(bx, by, az, c),
      at(bx, by, az, c), at(ax, by, az, c), at(ax, ay, az, c), at(ax, ay, bz, c), at(ax, ay, bz, c), at(bx, ay, bz, c),
      at(bx, ay, bz, c), at(bx, ay, az, c), at(bx, ay, az, c), at(ax, ay, az, c), at(ax, by, az, c), at(ax, ay, az, c),
      at(ax, by, bz, c), at(ax, ay, bz, c), at(bx, by, bz, c), at(bx, ay, bz, c), at(bx, by, az, c), at(bx, ay, az, c),
  };
  return drawLines(*this, v);
}

bool D3D9Renderer::drawLine(const float* from, const float* to, const float* colour) {
  if (!prepareListDraw(*this, nullptr)) return false;
  const uint32_t c = packedColour(colour);
  const LitVertex v[2] = {at(from[0], from[1], from[2], c), at(to[0], to[1], to[2], c)};
  return drawLines(*this, v);
}

bool D3D9Renderer::drawDebugLineStrip(const PointArray& points, const float* colour) {
  // A single point has no line to draw, and a strip of no lines is not a valid draw.
  if (points.count < 2) return true;
  if (!prepareListDraw(*this, nullptr)) return false;
  const uint32_t c = packedColour(colour);
  uint32_t start = 0;
  auto* write = static_cast<LitVertex*>(mainVertexBuffer.lockVertices(points.count, &start, false));
  if (!write) return false;
  for (uint32_t i = 0; i < points.count; ++i) write[i] = at(points[i].x, points[i].y, points[i].z, c);
  if (!mainVertexBuffer.unlockVertices(static_cast<int32_t>(points.count))) return false;
  if (const HResult e = device->drawPrimitive(D3DPT_LINESTRIP, start, points.count - 1); FAILED(e)) {
    logD3dError(D3dCallSite::DebugShapeDraw, e);
    return false;
  }
  return true;
}

bool D3D9Renderer::drawDebugCrosses(const PointArray& points, const float* colour) {
  if (points.count == 0) return true;
  if (!prepareListDraw(*this, nullptr)) return false;
  const uint32_t c = packedColour(colour);
  constexpr float d = 0.25f;
  for (uint32_t i = 0; i < points.count; ++i) {
    const Point3& p = points[i];
    const LitVertex v[6] = {at(p.x - d, p.y, p.z, c), at(p.x + d, p.y, p.z, c), at(p.x, p.y - d, p.z, c),
                            at(p.x, p.y + d, p.z, c), at(p.x, p.y, p.z - d, c), at(p.x, p.y, p.z + d, c)};
    if (!drawLines(*this, v)) return false;
  }
  return true;
}

void D3D9Renderer::clearDebugPointLists() {
  debugPoints.release();
  debugPointsAlt.release();
}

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

// Meshes drawn by id and the world draws: shadows, quads, decals,
// billboards and particles, written into the renderer's dynamic buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/colour.h"
#include "render/client_pass_flags.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/particle.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"

namespace render {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;
using d3d9::FAILED;

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr uint32_t kWhitePacked = 0xFFFFFFFFu;

// Writes the vertices into the buffer and draws them from where the lock put them.
template <class V, size_t N>
bool drawFromBuffer(D3D9Renderer& r, DynamicVertexBuffer& buffer, d3d9::VertexDeclaration9* declaration,
                    const V (&vertices)[N], uint32_t primitive, uint32_t primitives) {
  if (!r.device) return false;
  // V, the declaration and the buffer's stride have to describe the same vertex layout: V objects
  // are copied in one after another, while the device steps through them by the stride.
  if (FAILED(r.device->setVertexDeclaration(declaration)) ||
      FAILED(r.device->setStreamSource(0, buffer.buffer, 0, buffer.stride))) {
    logD3dFailure(D3dCallSite::WorldDrawStream);
    return false;
  }
  uint32_t start = 0;
  // The lock reports in start where the vertices belong. If it gives 120 for a strip of four, they
  // fill 120 to 123 and drawPrimitive has to begin at 120; starting at 0 would draw other
  // vertices.
  auto* write = static_cast<V*>(buffer.lockVertices(N, &start, false));
  if (!write) return false;
  std::copy(vertices, vertices + N, write);
  buffer.unlockVertices(N);
  if (const auto e = r.device->drawPrimitive(primitive, start, primitives); FAILED(e)) {
    logD3dError(D3dCallSite::WorldDraw, e);
    return false;
  }
  return true;
}

// The two triangles share vertices 1 and 2, so callers list the corners row by row. Listing them
// around the outline would fold the quad over itself.
bool drawLitStrip(D3D9Renderer& r, const LitVertex (&v)[4]) {
  return drawFromBuffer(r, r.mainVertexBuffer, r.litVertexDeclaration, v, d3d9::D3DPT_TRIANGLESTRIP, 2);
}

// The kind holds for this one bind: afterwards drawKind is -1, whether the bind worked or not, so
// a caller's own kind does not survive the call.
bool bindKind(D3D9Renderer& r, int32_t kind, TextureHandle texture, const float* world, const float* scene,
              const float* unit) {
  r.drawKind = kind;
  const bool ok = r.bindDrawShader(texture, world, r.viewMatrix.data(), r.projectionMatrix.data(), scene, unit);
  r.drawKind = -1;
  return ok;
}

uint32_t packed(const float* c) { return core::packColour(c[0], c[1], c[2], c[3]); }

d3dx::Matrix matrixOf(const float* m) {
  d3dx::Matrix out;
  if (m) {
    std::copy(m, m + 16, out.data());
  } else {
    d3dx::matrixIdentity(&out);
  }
  return out;
}

// The rotation that turns a quad toward the camera about the vertical axis,
// placed at the point.
d3dx::Matrix facingCamera(const d3dx::Matrix& view, float x, float y, float z) {
  d3dx::Vector3 scale, translation;
  d3dx::Quaternion rotation;
  d3dx::matrixDecompose(&scale, &rotation, &translation, &view);
  // The view turns the world opposite to the camera, so the inverse turn, with y negated, faces
  // the quad toward it. Leaving out x and z drops pitch and roll. A view turned 60 degrees about y
  // has roughly (0, 0.5, 0, 0.866) and gives (0, -0.5, 0, 0.866). A tilted camera leaves a length
  // below 1, hence the normalising.
  d3dx::Quaternion yaw{0.0f, -rotation.y, 0.0f, rotation.w};
  d3dx::quaternionNormalize(&yaw, &yaw);
  d3dx::Matrix m;
  d3dx::matrixRotationQuaternion(&m, &yaw);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// ONE, ZERO and ADD make the source replace the target. The decal, billboard and particle draws
// end with this so that their blending does not carry over into the next draw.
void restoreBlending(D3D9Renderer& r) {
  r.setRenderState(d3d9::D3DRS_ALPHATESTENABLE, 0);
  r.setRenderState(d3d9::D3DRS_ALPHABLENDENABLE, 0);
  r.setRenderState(d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_ONE);
  r.setRenderState(d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_ZERO);
  r.setRenderState(d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD);
}

d3d9::BaseTexture9* currentDeviceTexture(D3D9Renderer& r, TextureHandle texture) {
  const DeviceTextureId id = currentFrameTextureOf(texture);
  // The sign is tested before the cast, because -1 would turn into index 4294967295. Callers take
  // null as having no texture to draw with.
  if (id < 0) return nullptr;
  const D3D9Renderer::DeviceTextureRecord* t = core::ptrArrayAt(r.deviceTextures, static_cast<uint32_t>(id));
  return t ? t->texture : nullptr;
}

}  // namespace

// Binds the shader, declaration, indices and stream, then draws. The first step that fails logs
// its own call site and returns false, leaving bound what was bound before. drawKind is not set
// here, so the caller's value applies.
bool D3D9Renderer::drawMesh(int32_t id, uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount,
                            TextureHandle texture, const float* worldMatrix, const float* sceneColourIn,
                            const float* unitColourIn) {
  if (id == -1) {
    logD3dFailure(D3dCallSite::DrawMeshNoId);
    return false;
  }
  if (!bindDrawShader(texture, worldMatrix, viewMatrix.data(), projectionMatrix.data(), sceneColourIn, unitColourIn)) {
    logD3dFailure(D3dCallSite::DrawMeshBinding);
    return false;
  }
  GeometryBuffers* record = meshRecord(id);
  if (!record || !device) {
    logD3dFailure(D3dCallSite::DrawMeshMissing);
    return false;
  }
  if (const auto e = device->setVertexDeclaration(record->vertices.declaration); FAILED(e)) {
    logD3dError(D3dCallSite::MeshDeclaration, e);
    return false;
  }
  if (const auto e = device->setIndices(record->indices.buffer); FAILED(e)) {
    logD3dError(D3dCallSite::MeshIndices, e);
    return false;
  }
  if (const auto e = device->setStreamSource(0, record->vertices.buffer, 0, record->vertices.stride); FAILED(e)) {
    logD3dError(D3dCallSite::MeshStream, e);
    return false;
  }
  // firstIndex counts indices, not triangles: a part that follows 10 triangles starts at 30, and
  // its 4 triangles read indices 30 to 41. The base vertex is 0, so indices count from the
  // buffer's start.
  if (const auto e =
          device->drawIndexedPrimitive(d3d9::D3DPT_TRIANGLELIST, 0, 0, vertexCount, firstIndex, triangleCount);
      FAILED(e)) {
    logD3dError(D3dCallSite::MeshDraw, e);
    return false;
  }
  return true;
}

// The quad lies at y = 0 with its normal up and c[1] is not read, so its height has to come from
// the world matrix. With c[0] = 2 and hx = 0.5 it spans x from 1.5 to 2.5. The caller's drawKind
// is used and then reset by bindKind.
void D3D9Renderer::drawShadowQuad(const float* worldMatrix, const float* c, float hx, float hz, TextureHandle texture) {
  if (!bindKind(*this, drawKind, texture, worldMatrix, kWhite, kWhite)) return;
  const LitVertex v[4] = {{c[0] - hx, 0, c[2] + hz, 0, 1, 0, kWhitePacked, 0, 1},
                          {c[0] + hx, 0, c[2] + hz, 0, 1, 0, kWhitePacked, 1, 1},
                          {c[0] - hx, 0, c[2] - hz, 0, 1, 0, kWhitePacked, 0, 0},
                          {c[0] + hx, 0, c[2] - hz, 0, 1, 0, kWhitePacked, 1, 0}};
  drawLitStrip(*this, v);
}

namespace {

// The colour goes to the shader as scene and unit colour and also into the vertices. All texture
// coordinates are (0, 0), so the whole face samples one point of redTexture.
void colourFace(D3D9Renderer& r, const float* world, const float (&p)[4][3], const float* colour) {
  if (!bindKind(r, 6, r.redTexture, world, colour, colour)) return;
  const uint32_t c = packed(colour);
  LitVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {p[i][0], p[i][1], p[i][2], 0, 0, 0, c, 0, 0};
  drawLitStrip(r, v);
}

// Here the colour travels in the vertices alone; scene and unit colour stay white.
void texturedFace(D3D9Renderer& r, const float* world, TextureHandle texture, const float (&p)[4][3],
                  const float (&uv)[4][2], const float* colour, const float* n) {
  if (!bindKind(r, 5, texture, world, kWhite, kWhite)) return;
  const uint32_t c = packed(colour);
  LitVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {p[i][0], p[i][1], p[i][2], n[0], n[1], n[2], c, uv[i][0], uv[i][1]};
  drawLitStrip(r, v);
}

// A repeat length of 0 would divide by zero, so it counts as 1.
float metres(float m) { return m != 0.0f ? m : 1.0f; }

// The record with its .tex file read: the metres it repeats by come from
// there, and the first draw of a texture may come before any binding loaded it.
const TextureRecord* loadedTexture(TextureHandle texture) {
  TextureRecord* record = textureAt(texture);
  ensureTextureLoaded(record);
  return record;
}

}  // namespace

// The upper edge at b[1] comes first, then the lower one at a[1], both running from a[2] to b[2].
// The points lie in one plane when a[0] equals b[0].
void D3D9Renderer::drawColourFaceQuadA(const float* w, const float* a, const float* b, const float* colour) {
  const float p[4][3] = {{a[0], b[1], a[2]}, {b[0], b[1], b[2]}, {a[0], a[1], a[2]}, {a[0], a[1], b[2]}};
  colourFace(*this, w, p, colour);
}

// A horizontal face at the height a[1]; b[1] is not read.
void D3D9Renderer::drawColourFaceQuadB(const float* w, const float* a, const float* b, const float* colour) {
  const float p[4][3] = {{a[0], a[1], b[2]}, {b[0], a[1], b[2]}, {a[0], a[1], a[2]}, {b[0], a[1], a[2]}};
  colourFace(*this, w, p, colour);
}

void D3D9Renderer::drawColourFaceQuadC(const float* w, const float* a, const float* b, const float* colour) {
  const float p[4][3] = {{a[0], b[1], a[2]}, {b[0], b[1], b[2]}, {a[0], a[1], a[2]}, {b[0], a[1], a[2]}};
  colourFace(*this, w, p, colour);
}

void D3D9Renderer::drawTexturedFaceQuadA(const float* w, TextureHandle texture, const float* a, const float* b,
                                         const float* colour, const float* n) {
  const TextureRecord* t = loadedTexture(texture);
  // The repeat count is the extent over the texture's metres: z from 1 to 7 with metersU = 2 gives
  // du = 3. If b is smaller than a on that axis, the count is negative and the texture runs
  // mirrored. Without a record both counts are 0 and the face samples a single point.
  const float du = t ? (b[2] - a[2]) / metres(t->metersU) : 0.0f;
  const float dv = t ? (b[1] - a[1]) / metres(t->metersV) : 0.0f;
  const float p[4][3] = {{a[0], b[1], a[2]}, {b[0], b[1], b[2]}, {a[0], a[1], a[2]}, {a[0], a[1], b[2]}};
  const float uv[4][2] = {{0, 0}, {du, 0}, {0, dv}, {du, dv}};
  texturedFace(*this, w, texture, p, uv, colour, n);
}

void D3D9Renderer::drawTexturedFaceQuadB(const float* w, TextureHandle texture, const float* a, const float* b,
                                         const float* colour, const float* n) {
  // Nothing calls this face; it draws with the texture's corners once.
  const float p[4][3] = {{a[0], a[1], b[2]}, {b[0], a[1], b[2]}, {a[0], a[1], a[2]}, {b[0], a[1], a[2]}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  texturedFace(*this, w, texture, p, uv, colour, n);
}

void D3D9Renderer::drawTexturedFaceQuadC(const float* w, TextureHandle texture, const float* a, const float* b,
                                         const float* colour, const float* n) {
  const TextureRecord* t = loadedTexture(texture);
  const float du = t ? (b[0] - a[0]) / metres(t->metersU) : 0.0f;
  const float dv = t ? (b[1] - a[1]) / metres(t->metersV) : 0.0f;
  const float p[4][3] = {{a[0], b[1], a[2]}, {b[0], b[1], b[2]}, {a[0], a[1], a[2]}, {b[0], a[1], a[2]}};
  const float uv[4][2] = {{0, 0}, {du, 0}, {0, dv}, {du, dv}};
  texturedFace(*this, w, texture, p, uv, colour, n);
}

void D3D9Renderer::drawTexturedQuad(const float* w, TextureHandle texture, const float* minCorner,
                                    const float* maxCorner, const float* colour, const float* n, const float* inflate,
                                    float scale, float top) {
  float a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    // Both corners move outward, so the box grows by twice e: inflate 0.05 with scale 2 turns 0 to
    // 3 into -0.1 to 3.1. fabs makes a negative scale grow it too.
    const float e = std::fabs(scale * (inflate ? inflate[i] : 0.0f));
    a[i] = minCorner[i] - e;
    b[i] = maxCorner[i] + e;
  }
  const float t = b[1] + top;
  const TextureRecord* record = loadedTexture(texture);
  const float um = record ? metres(record->metersU) : 1.0f, vm = record ? metres(record->metersV) : 1.0f;
  // Repeats are measured after inflating and raising the top, so the texture keeps its scale. The
  // larger horizontal extent serves quads along x and along z: 4 wide with metersU = 2 repeats
  // twice.
  const float uRepeat = std::max(b[0] - a[0], b[2] - a[2]) / um;
  const float vRepeat = (t - a[1]) / vm;
  const int32_t previousCull = cullMode;
  // The earlier cull mode is put back below even when the bind fails.
  setCullMode(2);
  if (bindKind(*this, 5, texture, w, kWhite, kWhite)) {
    const uint32_t c = packed(colour);
    LitVertex v[4];
    const float uv[4][2] = {{0, 0}, {uRepeat, 0}, {0, vRepeat}, {uRepeat, vRepeat}};
    const float ys[4] = {t, t, a[1], a[1]};
    // An x extent below the float epsilon counts as none, and the quad then runs along z at x =
    // a[0]. Otherwise it runs along x at z = a[2]: for a = (0, 0, 5) and b = (4, 3, 5), odd
    // corners get x = 4, even ones x = 0, and z stays 5.
    const bool alongX = std::fabs(b[0] - a[0]) >= 1.1920929e-7f;
    for (int i = 0; i < 4; ++i) {
      const float s = (i % 2) ? (alongX ? b[0] : b[2]) : (alongX ? a[0] : a[2]);
      const float x = alongX ? s : a[0];
      const float z = alongX ? a[2] : s;
      v[i] = {x, ys[i], z, n[0], n[1], n[2], c, uv[i][0], uv[i][1]};
    }
    drawLitStrip(*this, v);
  }
  setCullMode(previousCull);
}

// Uses fogOnly directly instead of bindDrawShader, so it sets the constants, samplers and blending
// itself. Depth writes are off while it draws, which leaves the depth buffer as it was, and each
// return after that point switches them on again.
bool D3D9Renderer::drawDecalQuad(const float* worldMatrix, const float* c0, const float* c1, const float* c2,
                                 const float* c3, const float* n, TextureHandle texture) {
  if (!device) return false;
  setRenderState(d3d9::D3DRS_ZWRITEENABLE, 0);
  // Without its own vertex shader the decal would go through unset fixed-function matrices.
  if (!fogOnly.vertexShader) {
    logD3dFailure(D3dCallSite::DecalWithoutShader);
    setRenderState(d3d9::D3DRS_ZWRITEENABLE, 1);
    return false;
  }
  currentShaderSet = &fogOnly;
  fogOnly.activateShaderSet();
  const d3dx::Matrix world = matrixOf(worldMatrix);
  d3dx::Matrix worldView;
  d3dx::matrixMultiply(&worldView, &world, &viewMatrix);
  fogOnly.setWorldViewMatrix(worldView);
  fogOnly.setProjectionMatrix(projectionMatrix);
  fogOnly.setFogInvMultiplier(fogInverseMultiplier);
  fogOnly.commitShaderConstants();
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSU, d3d9::D3DTADDRESS_CLAMP);
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSV, d3d9::D3DTADDRESS_CLAMP);
  setSamplerState(0, d3d9::D3DSAMP_SRGBTEXTURE, 0);
  if (deviceCaps.maxAnisotropy > 1) setSamplerState(0, d3d9::D3DSAMP_MAXANISOTROPY, 1);
  setSamplerState(0, d3d9::D3DSAMP_MINFILTER, d3d9::D3DTEXF_POINT);
  setSamplerState(0, d3d9::D3DSAMP_MAGFILTER, d3d9::D3DTEXF_POINT);
  d3d9::BaseTexture9* deviceTexture = currentDeviceTexture(*this, texture);
  bool drawn = false;
  if (!deviceTexture) {
    logD3dError(D3dCallSite::DecalTexture, 0);
  } else {
    device->setTexture(0, deviceTexture);
    const TextureRecord* record = textureAt(texture);
    const int32_t mode = record ? record->alphaMode : 0;
    // Mode 3 multiplies the target by the texture, so white leaves it unchanged and black blackens
    // it. Mode 4 adds the texture, so black leaves it unchanged. Other modes set no blending here.
    if (mode == 3) {
      setRenderState(d3d9::D3DRS_ALPHABLENDENABLE, 1);
      setRenderState(d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_ZERO);
      setRenderState(d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_SRCCOLOR);
      setRenderState(d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD);
    } else if (mode == 4) {
      setRenderState(d3d9::D3DRS_ALPHABLENDENABLE, 1);
      setRenderState(d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_ONE);
      setRenderState(d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_ONE);
      setRenderState(d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD);
    }
    const float* corners[4] = {c0, c1, c2, c3};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    LitVertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = {corners[i][0], corners[i][1], corners[i][2], n[0], n[1], n[2], kWhitePacked, uv[i][0], uv[i][1]};
    }
    drawn = drawLitStrip(*this, v);
  }
  restoreBlending(*this);
  setRenderState(d3d9::D3DRS_ZWRITEENABLE, 1);
  return drawn;
}

// The quad stands on the position, rising from y = 0 to height and reaching halfWidth to either
// side. During the client room prepass nothing is drawn, yet the result is true.
bool D3D9Renderer::drawBillboard(TextureHandle texture, const float* position, float height, float halfWidth,
                                 float alpha, uint32_t rgb) {
  if (clientRoomPrepass()) return true;
  if (!device) return false;
  currentShaderSet = &particle;
  particle.activateShaderSet();
  const d3dx::Matrix world = facingCamera(viewMatrix, position[0], position[1], position[2]);
  d3dx::Matrix worldView;
  d3dx::matrixMultiply(&worldView, &world, &viewMatrix);
  particle.setWorldViewMatrix(worldView);
  particle.setProjectionMatrix(projectionMatrix);
  TextureRecord* record = textureAt(texture);
  if (record) {
    const float* e = textureEmissiveColor(record);
    particle.setEmissiveColor({e[0], e[1], e[2], e[3]});
  }
  particle.commitShaderConstants();
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSU, d3d9::D3DTADDRESS_CLAMP);
  setSamplerState(0, d3d9::D3DSAMP_ADDRESSV, d3d9::D3DTADDRESS_CLAMP);
  setSamplerState(0, d3d9::D3DSAMP_SRGBTEXTURE, 0);
  setSamplerState(0, d3d9::D3DSAMP_MINFILTER, d3d9::D3DTEXF_LINEAR);
  setSamplerState(0, d3d9::D3DSAMP_MAGFILTER, d3d9::D3DTEXF_LINEAR);
  setSamplerState(0, d3d9::D3DSAMP_MIPFILTER, d3d9::D3DTEXF_LINEAR);
  const float bias = -2.0f;
  // The sampler state takes the bits of a float in a 32-bit integer, so they are copied; a numeric
  // cast would pass a different value.
  uint32_t biasBits;
  std::memcpy(&biasBits, &bias, 4);
  setSamplerState(0, d3d9::D3DSAMP_MIPMAPLODBIAS, biasBits);
  setRenderState(d3d9::D3DRS_ALPHAFUNC, d3d9::D3DCMP_NOTEQUAL);
  setRenderState(d3d9::D3DRS_ALPHAREF, 0);
  d3d9::BaseTexture9* deviceTexture = currentDeviceTexture(*this, texture);
  bool drawn = false;
  if (!deviceTexture) {
    logD3dError(D3dCallSite::BillboardTexture, 0);
  } else {
    device->setTexture(0, deviceTexture);
    setRenderState(d3d9::D3DRS_ALPHABLENDENABLE, 1);
    setRenderState(d3d9::D3DRS_SRCBLEND, d3d9::D3DBLEND_SRCALPHA);
    setRenderState(d3d9::D3DRS_DESTBLEND, d3d9::D3DBLEND_INVSRCALPHA);
    setRenderState(d3d9::D3DRS_BLENDOP, d3d9::D3DBLENDOP_ADD);
    setRenderState(d3d9::D3DRS_ALPHATESTENABLE, 0);
    // The clamp keeps alpha within one byte, and the mask keeps a top byte of rgb out of it. Alpha
    // 0.5 becomes 127, so rgb 0xFF8000 gives 0x7FFF8000.
    const uint32_t c = (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) << 24) | (rgb & 0xFFFFFFu);
    const ColorVertex v[4] = {{-halfWidth, height, 0, c, 0, 0},
                              {halfWidth, height, 0, c, 1, 0},
                              {-halfWidth, 0, 0, c, 0, 1},
                              {halfWidth, 0, 0, c, 1, 1}};
    // With depth writes off, the blended quad does not hide what is drawn behind it later. They
    // come back only if depth is enabled.
    const uint32_t depth = isDepthEnabled() ? 1 : 0;
    setRenderState(d3d9::D3DRS_ZWRITEENABLE, 0);
    drawn = drawFromBuffer(*this, colourVertexBuffer, colorVertexDeclaration, v, d3d9::D3DPT_TRIANGLESTRIP, 2);
    setRenderState(d3d9::D3DRS_ZWRITEENABLE, depth);
  }
  restoreBlending(*this);
  setSamplerState(0, d3d9::D3DSAMP_MIPMAPLODBIAS, 0);
  return drawn;
}

// Draws the particles as one triangle list turned toward the camera at the system's translation,
// with the world matrix applied after that. A null matrix means the origin or the identity. True
// does not mean that something was drawn: only a missing device gives false.
bool D3D9Renderer::drawParticles(const float* systemMatrix, const float* worldMatrix,
                                 std::span<Particle* const> particles, TextureHandle texture) {
  if (!device) return false;
  const float tx = systemMatrix ? systemMatrix[12] : 0.0f, ty = systemMatrix ? systemMatrix[13] : 0.0f,
              tz = systemMatrix ? systemMatrix[14] : 0.0f;
  const d3dx::Matrix facing = facingCamera(viewMatrix, tx, ty, tz);
  const d3dx::Matrix world = matrixOf(worldMatrix);
  d3dx::Matrix drawWorld;
  d3dx::matrixMultiply(&drawWorld, &facing, &world);
  bindKind(*this, 9, texture, drawWorld.data(), kWhite, kWhite);
  device->setVertexDeclaration(colorVertexDeclaration);
  device->setStreamSource(0, colourVertexBuffer.buffer, 0, colourVertexBuffer.stride);
  // One call draws the system: as many particles as the colour buffer holds.
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(particles.size()), 64535u / 6u);
  if (n == 0) return true;
  uint32_t start = 0;
  auto* v = static_cast<ColorVertex*>(colourVertexBuffer.lockVertices(6 * n, &start, false));
  if (!v) return true;
  for (uint32_t i = 0; i < n; ++i) {
    const Particle& p = *particles[i];
    // The translation is taken off because the facing matrix adds it again. A particle at x = 12
    // with half size 0.5, in a system at x = 10, spans 1.5 to 2.5 here.
    const float x = p.position[0] - tx, y = p.position[1] - ty, z = p.position[2] - tz, s = p.halfSize;
    const uint32_t c = packed(p.colour);
    const auto& k = p.corners;
    ColorVertex* q = v + 6 * i;
    q[0] = {x - s, y + s, z, c, k[0][0], k[0][1]};
    q[1] = {x + s, y + s, z, c, k[1][0], k[1][1]};
    q[2] = {x - s, y - s, z, c, k[2][0], k[2][1]};
    // A triangle list shares no vertices, so the two corners on the common diagonal are written
    // twice.
    q[3] = q[2];
    q[4] = q[1];
    q[5] = {x + s, y - s, z, c, k[3][0], k[3][1]};
  }
  colourVertexBuffer.unlockVertices(static_cast<int32_t>(6 * n));
  const uint32_t depth = isDepthEnabled() ? 1 : 0;
  setRenderState(d3d9::D3DRS_ZWRITEENABLE, 0);
  if (const auto e = device->drawPrimitive(d3d9::D3DPT_TRIANGLELIST, start, 2 * n); FAILED(e)) {
    logD3dError(D3dCallSite::WorldDraw, e);
  }
  setRenderState(d3d9::D3DRS_ZWRITEENABLE, depth);
  restoreBlending(*this);
  return true;
}

}  // namespace render

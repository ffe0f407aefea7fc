// The calls a scene line can make: the camera, the clear, and the world
// draws by their renderer names with their arguments in the renderer's
// order. A world matrix is never written: every draw gets the identity.
#include <algorithm>
#include <cmath>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "tools/drawscene/scene_reader.h"

namespace drawscene {

namespace {

using K = ArgKind;
namespace d3dx = platform::d3dx;

const float* identity() {
  static const d3dx::Matrix m = [] {
    d3dx::Matrix out;
    d3dx::matrixIdentity(&out);
    return out;
  }();
  return &m.m[0][0];
}

uint8_t channel(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// A left-handed look-at: eye, target, up.
bool view(SceneContext& c, const SceneArg* a) {
  const d3dx::Vector3 eye{a[0].v[0], a[0].v[1], a[0].v[2]};
  const d3dx::Vector3 at{a[1].v[0], a[1].v[1], a[1].v[2]};
  const d3dx::Vector3 up{a[2].v[0], a[2].v[1], a[2].v[2]};
  d3dx::Matrix m;
  d3dx::matrixLookAtLH(&m, &eye, &at, &up);
  c.renderer->setViewMatrix(&m.m[0][0]);
  return true;
}

// The colour the frame is cleared with from here on, and a clear of the
// whole back buffer (depth too) with it now. Components from 0 to 1.
bool clear(SceneContext& c, const SceneArg* a) {
  namespace d3d9 = platform::d3d9;
  c.renderer->clearColour = d3d9::D3DCOLOR_ARGB(255, channel(a[0].v[0]), channel(a[0].v[1]), channel(a[0].v[2]));
  if (!c.renderer->device) return false;
  return d3d9::SUCCEEDED(c.renderer->device->clear(0, nullptr, d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER,
                                                   c.renderer->clearColour, 1.0f, 0));
}

bool shadowQuad(SceneContext& c, const SceneArg* a) {
  c.renderer->drawShadowQuad(identity(), a[0].v, a[1].v[0], a[2].v[0], a[3].texture);
  return true;
}

template <void (render::D3D9Renderer::*Draw)(const float*, const float*, const float*, const float*)>
bool colourFaceQuad(SceneContext& c, const SceneArg* a) {
  (c.renderer->*Draw)(identity(), a[0].v, a[1].v, a[2].v);
  return true;
}

template <void (render::D3D9Renderer::*Draw)(const float*, render::TextureHandle, const float*, const float*,
                                             const float*, const float*)>
bool texturedFaceQuad(SceneContext& c, const SceneArg* a) {
  (c.renderer->*Draw)(identity(), a[0].texture, a[1].v, a[2].v, a[3].v, a[4].v);
  return true;
}

bool texturedQuad(SceneContext& c, const SceneArg* a) {
  c.renderer->drawTexturedQuad(identity(), a[0].texture, a[1].v, a[2].v, a[3].v, a[4].v, a[5].v, a[6].v[0], a[7].v[0]);
  return true;
}

bool decalQuad(SceneContext& c, const SceneArg* a) {
  return c.renderer->drawDecalQuad(identity(), a[0].v, a[1].v, a[2].v, a[3].v, a[4].v, a[5].texture);
}

bool billboard(SceneContext& c, const SceneArg* a) {
  return c.renderer->drawBillboard(a[0].texture, a[1].v, a[2].v[0], a[3].v[0], a[4].v[0], a[5].word);
}

// Meshes and geometry slots come from what builds them; a scene names them
// by id and slot, and a draw of one it never made is refused by the renderer.
bool mesh(SceneContext& c, const SceneArg* a) {
  return c.renderer->drawMesh(a[0].integer, a[1].word, a[2].word, a[3].word, a[4].texture, identity(), a[5].v, a[6].v);
}

bool geometryBatch(SceneContext& c, const SceneArg* a) {
  return c.renderer->drawGeometryBatch(a[0].word, a[1].integer, a[2].integer, a[3].integer, a[4].integer, a[5].integer,
                                       a[6].texture, identity(), a[7].v, a[8].v);
}

using R = render::D3D9Renderer;

const SceneCall kCalls[] = {
    {"view", {K::Vector, K::Vector, K::Vector}, view},
    {"clear", {K::Vector}, clear},
    {"drawShadowQuad", {K::Vector, K::Number, K::Number, K::Texture}, shadowQuad},
    {"drawColourFaceQuadA", {K::Vector, K::Vector, K::Colour}, colourFaceQuad<&R::drawColourFaceQuadA>},
    {"drawColourFaceQuadB", {K::Vector, K::Vector, K::Colour}, colourFaceQuad<&R::drawColourFaceQuadB>},
    {"drawColourFaceQuadC", {K::Vector, K::Vector, K::Colour}, colourFaceQuad<&R::drawColourFaceQuadC>},
    {"drawTexturedFaceQuadA",
     {K::Texture, K::Vector, K::Vector, K::Colour, K::Vector},
     texturedFaceQuad<&R::drawTexturedFaceQuadA>},
    {"drawTexturedFaceQuadB",
     {K::Texture, K::Vector, K::Vector, K::Colour, K::Vector},
     texturedFaceQuad<&R::drawTexturedFaceQuadB>},
    {"drawTexturedFaceQuadC",
     {K::Texture, K::Vector, K::Vector, K::Colour, K::Vector},
     texturedFaceQuad<&R::drawTexturedFaceQuadC>},
    {"drawTexturedQuad",
     {K::Texture, K::Vector, K::Vector, K::Colour, K::Vector, K::Vector, K::Number, K::Number},
     texturedQuad},
    {"drawDecalQuad", {K::Vector, K::Vector, K::Vector, K::Vector, K::Vector, K::Texture}, decalQuad},
    {"drawBillboard", {K::Texture, K::Vector, K::Number, K::Number, K::Number, K::Word}, billboard},
    {"drawMesh", {K::Integer, K::Word, K::Word, K::Word, K::Texture, K::Colour, K::Colour}, mesh},
    {"drawGeometryBatch",
     {K::Word, K::Integer, K::Integer, K::Integer, K::Integer, K::Integer, K::Texture, K::Colour, K::Colour},
     geometryBatch},
};

}  // namespace

std::span<const SceneCall> sceneCalls() { return kCalls; }

}  // namespace drawscene

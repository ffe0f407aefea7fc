// The calls a scene line can make: the camera, the clear, the frames, the
// lights and particle systems, and the renderer's draws and state switches
// by their renderer names with their arguments in the renderer's order. A
// world matrix is never written: every draw gets the identity.
#include <algorithm>
#include <cmath>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/visual.h"
#include "render/visual_manager.h"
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
  // Lights handed over earlier in the frame follow the camera, as a room's
  // are transformed again before every use.
  if (c.renderer->lightSet == &c.lights) c.lights.transformLightsToView();
  return true;
}

// How many frames the scene is drawn and how many game seconds each takes;
// the last line of these counts.
std::string frames(SceneContext& c, const SceneArg* a) {
  if (a[0].word == 0 || a[1].v[0] < 0.0f) return "frames takes at least 1 frame of 0 or more seconds";
  c.frames = a[0].word;
  c.frameSeconds = a[1].v[0];
  return {};
}

// A point light at a world position: red, green, blue and a strength w;
// at a distance d over a metre it gives w / d^2 of its colour. Into
// the scene's set, which goes to the renderer in view space.
bool light(SceneContext& c, const SceneArg* a) {
  c.lights.addLight(false, a[0].v, a[1].v, false);
  c.lights.transformLightsToView();
  c.renderer->setSceneLighting(&c.lights, nullptr, nullptr, nullptr, nullptr);
  return true;
}

d3dx::Matrix translation(const float* at) {
  d3dx::Matrix m;
  d3dx::matrixTranslation(&m, at[0], at[1], at[2]);
  return m;
}

// A particle system made as the game makes effects, placed at once: its
// first update runs at the time it was read, so it emits from its own
// position and only as the frames' time goes by.
std::string makeParticles(SceneContext& c, const SceneArg* a) {
  const std::u16string name = platform::utf8ToUtf16(a[0].name);
  render::Visual* system = render::gVisualManager().createEffectInstance(0, 0, render::kParticleSystem, name.c_str());
  if (!system) return "particles: no particle system could be made of " + a[0].name;
  const d3dx::Matrix at = translation(a[1].v);
  system->updateVisual(at.data(), 0);
  c.systems[c.line] = system;
  return {};
}

bool particles(SceneContext& c, const SceneArg* a) {
  const auto found = c.systems.find(c.line);
  if (found == c.systems.end()) return false;
  const d3dx::Matrix at = translation(a[1].v);
  return found->second->updateVisual(at.data(), 0);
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

// ---- debug draws: flat and unlit, in world space

bool box(SceneContext& c, const SceneArg* a) {
  return c.renderer->drawBox(a[0].v, a[1].v, a[2].v, identity(), a[3].v[0]);
}

bool line(SceneContext& c, const SceneArg* a) { return c.renderer->drawLine(a[0].v, a[1].v, a[2].v); }

void fillPoints(render::PointArray& points, const SceneArg& arg) {
  for (size_t i = 0; i + 2 < arg.points.size(); i += 3) render::appendPoint3(points, &arg.points[i]);
}

bool lineStrip(SceneContext& c, const SceneArg* a) {
  render::PointArray points(16);
  fillPoints(points, a[1]);
  return c.renderer->drawDebugLineStrip(points, a[0].v);
}

bool crosses(SceneContext& c, const SceneArg* a) {
  render::PointArray points(16);
  fillPoints(points, a[1]);
  return c.renderer->drawDebugCrosses(points, a[0].v);
}

// ---- screen draws, in pixels

bool screenLine(SceneContext& c, const SceneArg* a) {
  const float from[2] = {a[0].v[0], a[1].v[0]}, to[2] = {a[2].v[0], a[3].v[0]};
  return c.renderer->drawScreenLine(from, to, a[4].v, a[5].v[0], a[6].v[0]);
}

// The rectangle, then the label (alignment 0 draws none) and the quad; the
// world and projection matrices are identity.
bool screenQuad(SceneContext& c, const SceneArg* a) {
  const int32_t rect[4] = {a[0].integer, a[1].integer, a[2].integer, a[3].integer};
  const std::u16string label = platform::utf8ToUtf16(a[5].name);
  return c.renderer->drawScreenQuad(rect, a[4].integer, label.c_str(), a[6].texture, a[7].integer, a[8].v, a[9].v[0],
                                    a[10].v[0], a[11].v, a[12].word != 0, identity(), identity());
}

bool aimingMark(SceneContext& c, const SceneArg*) { return c.renderer->drawAimingMark(); }

// ---- render-state switches; they hold until switched again, also into the next frame

bool cullMode(SceneContext& c, const SceneArg* a) {
  c.renderer->setCullMode(a[0].integer);
  return true;
}

bool wireframe(SceneContext& c, const SceneArg* a) {
  c.renderer->setWireframe(a[0].word != 0);
  return true;
}

bool depthFunction(SceneContext& c, const SceneArg* a) {
  c.renderer->setDepthFunction(a[0].integer);
  return true;
}

bool colourWrite(SceneContext& c, const SceneArg* a) {
  c.renderer->setColorWrite(a[0].word != 0);
  return true;
}

bool depthEnabled(SceneContext& c, const SceneArg* a) {
  c.renderer->setDepthEnabled(a[0].word);
  return true;
}

bool depthBias(SceneContext& c, const SceneArg* a) {
  c.renderer->setDepthBias(a[0].v[0]);
  return true;
}

using R = render::D3D9Renderer;

const SceneCall kCalls[] = {
    {"view", {K::Vector, K::Vector, K::Vector}, view},
    {"clear", {K::Vector}, clear},
    {"frames", {K::Word, K::Number}, nullptr, frames},
    {"light", {K::Vector, K::Colour}, light},
    {"particles", {K::Name, K::Vector}, particles, makeParticles},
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
    {"drawBox", {K::Vector, K::Vector, K::Colour, K::Number}, box},
    {"drawLine", {K::Vector, K::Vector, K::Colour}, line},
    {"drawDebugLineStrip", {K::Colour, K::Points}, lineStrip},
    {"drawDebugCrosses", {K::Colour, K::Points}, crosses},
    {"drawScreenLine", {K::Number, K::Number, K::Number, K::Number, K::Colour, K::Number, K::Number}, screenLine},
    {"drawScreenQuad",
     {K::Integer, K::Integer, K::Integer, K::Integer, K::Integer, K::Name, K::Texture, K::Integer, K::Colour, K::Number,
      K::Number, K::Colour, K::Word},
     screenQuad},
    {"drawAimingMark", {}, aimingMark},
    {"setCullMode", {K::Integer}, cullMode},
    {"setWireframe", {K::Word}, wireframe},
    {"setDepthFunction", {K::Integer}, depthFunction},
    {"setColorWrite", {K::Word}, colourWrite},
    {"setDepthEnabled", {K::Word}, depthEnabled},
    {"setDepthBias", {K::Number}, depthBias},
};

}  // namespace

std::span<const SceneCall> sceneCalls() { return kCalls; }

}  // namespace drawscene

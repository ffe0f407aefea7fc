// A unit's per-frame draw: its visual at the matrix of the draw mode, with
// its attachments, tint, selection box, markers and ground shadow; its view
// in a screen rectangle; its light for the room's light set.
#include "units/unit_drawing.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/config_table.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "render/light_set.h"
#include "render/renderer_base.h"
#include "render/visual.h"
#include "render/visual_attachments.h"
#include "render/visual_manager.h"
#include "units/unit.h"
#include "units/unit_drawing_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace d3dx = platform::d3dx;

namespace {

// Draws units in the room and in screen rectangles, and feeds their lights to a light set.
// drawUnit gets its matrix from unitDrawMatrix and passes it to drawAnimatedVisual, which moves
// the animation clocks on before it draws the mesh with its attachment list. Attached units come
// back in through TableAttachmentDrawer, which calls drawUnit and drawUnitShadow with the
// attachment's value as the mode. The attachmentMatrix stored by unitDrawMatrix is shared state:
// the markers and a held unit's shadow take their place from it, so the draw has to come before
// them. Renderer state changed for one unit is put back before the next.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr uint32_t kRandomUnit = 1;
constexpr int32_t kDeathSoundSlot = 2;
constexpr float kMarkerHealthShare = 0.51f;
constexpr float kMarkerLift = 1.1f;
constexpr float kQuestMarkerLift = 0.2f;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr int32_t kBossFaction = 2;

d3dx::Matrix identity() {
  d3dx::Matrix m;
  d3dx::matrixIdentity(&m);
  return m;
}

d3dx::Matrix translation(float x, float y, float z) {
  d3dx::Matrix m;
  d3dx::matrixTranslation(&m, x, y, z);
  return m;
}

// D3DX matrices act on row vectors, so a takes effect first and b second. product(translation, m)
// therefore shifts in the unit's own space before m places it; swapping the arguments would shift
// after m's rotation and scale.
d3dx::Matrix product(const d3dx::Matrix& a, const d3dx::Matrix& b) {
  d3dx::Matrix m;
  d3dx::matrixMultiply(&m, &a, &b);
  return m;
}

// Returns a reference, not a copy: to the caller's own floats, or to one shared identity when the
// pointer is null. The result must not outlive the caller's matrix.
const d3dx::Matrix& orIdentity(const float* m) {
  static const d3dx::Matrix kIdentity = identity();
  return m ? *d3dx::asMatrix(m) : kIdentity;
}

core::Vector3 boxCentre(const core::BoundingBox& b) {
  return {(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f};
}

// The placement modes' offsets from the main box's centre c and bottom b.
core::Vector3 placementOffset(int32_t mode, const core::Vector3& c, float b) {
  switch (mode) {
    case -198: return c;
    case -199: return {c.x, 0.5f * b + 0.05f, c.z};
    case -197: return {c.x, c.y, 0.0f};
    // Minus the bottom lifts the box so that it would stand on the origin, and 0.12 sinks it a
    // little: a bottom of -0.5 gives a y of 0.38.
    case -196: return {c.x, -b - 0.12f, c.z};
    case -195: return {c.x, c.y - 0.3f, c.z};
    case -194: return {c.x, -0.5f * c.y, c.z};
    default: return {0.0f, 0.0f, 0.0f};
  }
}

// A unit with no maximum health counts as full (1.0). That avoids a division by zero and keeps the
// low-health marker off it.
float healthRatio(const Unit& unit) {
  return unit.current.healthMax > kEpsilon ? unit.current.health / unit.current.healthMax : 1.0f;
}

bool anyLightCaster(const UnitLighting& l) { return l.lightcaster || l.diffuse || l.ambient || l.alwayscastlight; }

void setTint(render::RendererBase* renderer, const Unit& unit) {
  const core::Color4& c = unit.unitLightBlock();
  const float colour[4] = {c.r, c.g, c.b, c.a};
  renderer->setUnitTint(true, colour);
}

void clearTint(render::RendererBase* renderer) {
  static constexpr float kNone[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  renderer->setUnitTint(false, kNone);
}

// The unit's attachment records as the mesh visual reads them; records whose
// unit is gone are left out.
render::AttachmentList attachmentList(const Unit& unit, std::vector<render::VisualAttachment>& scratch) {
  scratch.clear();
  for (uint32_t i = 0; i < unit.attachments.count; ++i) {
    const AttachmentRecord* record = unit.attachments.items[i];
    // The unit is looked up by id each time, so a record that outlived its unit is dropped here
    // before the mesh sees it.
    if (!record || !gUnitTable().unitAt(record->unitId)) continue;
    render::VisualAttachment a;
    std::memcpy(a.offset, record->transform.m, sizeof a.offset);
    a.active = record->visible;
    a.unitId = record->unitId;
    a.boneIndex = record->holderBone;
    a.value = record->attachedPoint;
    scratch.push_back(a);
  }
  // The list points into scratch instead of owning its entries, so it holds just as long as
  // scratch is left unchanged.
  return {static_cast<uint32_t>(scratch.size()), scratch.empty() ? nullptr : scratch.data()};
}

// Places both billboards at the translation row of attachmentMatrix, raised by 1.1. The depth test
// is turned off around each so that geometry in front does not hide it, then set back to what it
// was on entry.
void drawMarkers(Unit& unit, render::RendererBase* renderer) {
  const float* at = &unit.attachmentMatrix.m[3][0];
  const bool depth = renderer->isDepthEnabled();
  if (unit.markers.textures[0] != render::kNoTexture) {
    const float p[3] = {at[0], at[1] + kMarkerLift, at[2]};
    renderer->setDepthEnabled(0);
    renderer->drawBillboard(unit.markers.textures[0], p, 0.7f, 0.25f, 1.0f, kWhite);
    renderer->setDepthEnabled(depth ? 1 : 0);
  }
  float size[3];
  // size is filled just when deathMarkerSize returns true, so the test has to stay ahead of its
  // use.
  if (unit.markers.textures[1] != render::kNoTexture && deathMarkerSize(healthRatio(unit), size)) {
    const float p[3] = {at[0], at[1] + kMarkerLift, at[2]};
    renderer->setDepthEnabled(0);
    renderer->drawBillboard(unit.markers.textures[1], p, size[0], size[1], size[2], kYellow);
    renderer->setDepthEnabled(depth ? 1 : 0);
  }
}

void drawQuestMarker(const Unit& unit, const d3dx::Matrix& drawn) {
  const int32_t state = questMarkerState(unit);
  if (state < 1 || state > 3) return;
  UnitTable& table = gUnitTable();
  const int32_t markerId = state == 1   ? table.questReadyMarker()
                           : state == 2 ? table.questActiveMarker()
                                        : table.questCompletedMarker();
  Unit* marker = table.unitAt(markerId);
  // The marker is itself a unit drawn through drawUnit; without the second test a marker with a
  // quest state of its own would draw itself without end.
  if (!marker || marker == &unit) return;
  const core::BoundingBox& box = unit.bounds.mainLocalBox;
  const core::Vector3 c = boxCentre(box);
  // The marker sits 0.2 above the top of the main box, over its centre, measured before the drawn
  // matrix applies: a box top of 1.8 puts it at 2.0, and a scaled unit scales that height too.
  const d3dx::Matrix above = product(translation(c.x, box.max.y + kQuestMarkerLift, c.z), drawn);
  // A placement mode without an offset: the marker at the matrix as it is.
  marker->drawUnit(above.data(), -100);
}

// Lets meshes draw attached units knowing their ids alone. Each call looks the id up again, so a
// unit that has been removed yields false and no stale pointer is kept.
class TableAttachmentDrawer final : public render::AttachedUnitDrawer {
 public:
  bool unitExists(int32_t unitId) override { return gUnitTable().unitAt(unitId) != nullptr; }
  bool drawAttachedUnit(int32_t unitId, const float* matrix, int32_t value) override {
    Unit* unit = gUnitTable().unitAt(unitId);
    return unit && unit->drawUnit(matrix, value);
  }
  // True means that the unit exists, not that something was drawn: drawUnitShadow may return early
  // for a hidden unit.
  bool drawAttachedUnitDecals(int32_t unitId, const float* matrix, int32_t value) override {
    Unit* unit = gUnitTable().unitAt(unitId);
    if (!unit) return false;
    unit->drawUnitShadow(matrix, value);
    return true;
  }
};

}  // namespace

// Mode -1 ignores the caller's matrix and leaves attachmentMatrix as it was. Mode -2 puts the
// world matrix under the caller's. The other modes drop the world matrix and use the caller's
// alone, shifted by a box centre (0 and up), by a placement offset (-199 to -100), or not at all.
d3dx::Matrix unitDrawMatrix(Unit& unit, const float* callerMatrix, int32_t mode) {
  const d3dx::Matrix& world = unit.worldMatrix;
  const d3dx::Matrix& m = orIdentity(callerMatrix);
  if (mode == kDrawAtWorld) return world;
  if (mode == kDrawUnderCaller) {
    unit.attachmentMatrix = product(world, m);
    return unit.attachmentMatrix;
  }
  core::Vector3 t{0.0f, 0.0f, 0.0f};
  if (mode >= 0) {
    const core::BoundingBox* box = core::ptrArrayAt(unit.bounds.localBoxes, static_cast<uint32_t>(mode));
    // An index without a box keeps the zero offset, so the unit is drawn at the caller's matrix
    // itself.
    if (box) t = boxCentre(*box);
  } else if (mode >= -199 && mode <= -100) {
    const core::BoundingBox& main = unit.bounds.mainLocalBox;
    t = placementOffset(mode, boxCentre(main), main.min.y);
  }
  const d3dx::Matrix drawn = product(translation(t.x, t.y, t.z), m);
  unit.attachmentMatrix = drawn;
  if (mode >= 0) {
    // Changes the stored copy alone: a caller's matrix that scales by 2 leaves ones on the stored
    // diagonal, while the returned matrix still draws at scale 2. The translation row, which the
    // markers read, is not touched.
    for (int i = 0; i < 3; ++i) unit.attachmentMatrix.m[i][i] = 1.0f;
  }
  return drawn;
}

// The marker grows as health falls. At 0.31 it gives 0.8, 0.9 and 0.45; at 0.21 it reaches 0.9,
// 1.0 and 0.5, and below that it stays at 1.0, 1.0 and 0.5. Writing the test as a negated
// less-than also turns away a NaN ratio. When it returns false, out is left unwritten.
bool deathMarkerSize(float r, float out[3]) {
  if (!(r < kMarkerHealthShare)) return false;
  if (r >= 0.21f) {
    out[0] = kMarkerHealthShare - r + 0.6f;
    out[1] = kMarkerHealthShare - r + 0.7f;
    out[2] = 0.5f * out[1];
  } else {
    out[0] = 1.0f;
    out[1] = 1.0f;
    out[2] = 0.5f;
  }
  return true;
}

// The sine is moved from -1..1 to 0..1 and then takes up the top fifth of the range: phase 0 gives
// 0.9, 0.25 gives 1.0 and 0.75 gives 0.8. Phases 0 and 1 agree, so wrapping the phase causes no
// jump.
float torchFlickerScale(float phase) {
  return 0.8f + 0.2f * (std::sin(2.0f * std::numbers::pi_v<float> * phase) + 1.0f) * 0.5f;
}

bool isTorchType(int32_t unitTypeId) { return unitTypeId == 242 || unitTypeId == 243 || unitTypeId == 128; }

void installUnitAttachmentDrawer() {
  // Static because the renderer side is handed its address; it has to stay alive after this call
  // returns.
  static TableAttachmentDrawer drawer;
  render::installAttachedUnitDrawer(&drawer);
}

// Lighting models 1 and 2 use the second light block, any other value the first. The setting is
// read on each call, so a change shows at the next draw.
const core::Color4& Unit::unitLightBlock() const {
  const int32_t model = core::gConfig().getConfigInt(cfg::kLightingModel);
  return lighting.lightBlocks[model == 1 || model == 2 ? 1 : 0];
}

bool Unit::hasAttachedEffects() const { return markers.questParticles || markers.deathEffect; }

// Brings the animation up to date and draws the visual at the matrix; false when there is no
// visual. Both drawUnit and drawUnitView come through here, so each of them moves the override and
// blend clocks on by a tick step.
bool Unit::drawAnimatedVisual(const float* matrix, bool withAttachments) {
  render::Visual* visual = unitVisual(false);
  if (!visual) return false;
  const float step = unitServices().tickStep();
  if (animation.overrideOn) {
    int32_t variant = animation.overrideVariant < 1 || animation.overrideVariant > 9 ? 1 : animation.overrideVariant;
    // Looks for the next variant the visual has, going round from 9 to 1: a wish for 8 on a visual
    // with just 2 tries 8, 9, 1 and then 2. After nine misses it is back where it began, which is
    // why the presence test is repeated before playing.
    for (int tries = 0; tries < 9 && !visual->visualHasAnimation(variant); ++tries) variant = variant % 9 + 1;
    animation.overrideVariant = variant;
    // Starts the variant when it differs from the one running. Without this test the clocks would
    // be reset to zero on every draw and the animation would stand still.
    if (animation.animation != variant && visual->visualHasAnimation(variant)) {
      if (animation.animation >= 0) visual->stopVisualAnimation(animation.animation, 0.0f);
      visual->playVisualAnimation(variant, 0.0f, 1.0f);
      animation.animation = variant;
      animation.duration = visual->visualAnimationDuration(variant);
      animation.time = animation.loopTime = 0.0f;
      animation.rate = animation.duration > kEpsilon ? 1.0f / animation.duration : 0.0f;
    }
    // A zero-length animation has a rate of 0, so this test also guards the division.
    if (animation.duration > kEpsilon && animation.rate > kEpsilon) advanceAnimation(step / animation.rate);
  }
  if (animation.visualLoaded) {
    if (animation.animation >= 0) visual->setVisualClock(animation.animation, animation.time);
    // The previous animation runs on its own clock beside the current one until blendTime passes
    // its duration; then it is stopped and -1 marks that none is left.
    if (animation.previousAnimation >= 0) {
      animation.blendTime += step;
      if (animation.blendTime <= visual->visualAnimationDuration(animation.previousAnimation)) {
        visual->setVisualClock(animation.previousAnimation, animation.blendTime);
      } else {
        visual->stopVisualAnimation(animation.previousAnimation, 0.0f);
        animation.previousAnimation = -1;
      }
    }
    // Sampling comes after both clocks are set, so that the pose belongs to this draw's times.
    visual->sampleVisualAnimations();
  }
  render::RendererBase* renderer = render::gRenderer;
  // Lit as the room's own surfaces are: the room's lights do the shading.
  static const float kWhiteColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float* scene = kWhiteColour;
  const float* tint = kWhiteColour;
  thread_local std::vector<render::VisualAttachment> scratch;
  render::AttachmentList list = attachmentList(*this, scratch);
  const bool drawn =
      visual->drawVisual(matrix, nullptr, nullptr, scene, tint, 0, withAttachments && list.count ? &list : nullptr,
                         item.wearTexture, spawn.roomIndex, 0, animation.flags[0] != 0);
  // A one-shot flag: drawVisual has just been given it, and clearing it here keeps it from
  // affecting the next draw.
  animation.flags[0] = 0;
  return drawn;
}

// Returns true on every path, including a hidden unit or one skipped in the shadow pass, so the
// result does not tell whether anything was drawn.
bool Unit::drawUnit(const float* matrix, int32_t mode) {
  render::RendererBase* renderer = render::gRenderer;
  const bool boxes = core::gConfig().getConfigInt(cfg::kShowBoundingBox) != 0;
  // 1.
  if (flags.dummy) {
    if (boxes) drawUnitBounds();
    return true;
  }
  // 2.
  if (roomShadowPass() && !lighting.hasashadow) return true;
  if (!flags.visible || !ensureUnitVisual()) return true;
  // 3. The world boxes are refilled by the bounds code, not by the draw.
  // 4.
  const bool tinted = renderer && baseKind != kPlayerKind && lighting.emissiveonly && !anyLightCaster(lighting);
  // Just for non-players marked emissiveonly without any of the light-casting flags. The tint is
  // renderer state and is cleared after the draw, or it would colour the units that follow.
  if (tinted) setTint(renderer, *this);
  // 5.
  const int32_t cull = renderer ? renderer->cullMode : 0;
  if (renderer && lighting.drawwithoutculling) renderer->setCullMode(2);
  // 6.
  if (item.animatedOBB && !boxFrame.attachPointsReady) {
    static constexpr int32_t kAttachBones[10] = {11, 13, 14, 15, 19, 2, 3, 6, 7, 30};
    // The bone indices are looked up once and kept while attachPointsReady is set; a different
    // visual needs the flag cleared before its own bones are found.
    for (int i = 0; i < 10; ++i) boxFrame.attachPoints[i] = visualBoneIndex(kAttachBones[i]);
    boxFrame.attachPointsReady = 1;
  }
  // 7, 8.
  const d3dx::Matrix drawn = unitDrawMatrix(*this, matrix, mode);
  drawAnimatedVisual(drawn.data(), true);
  // 9.
  if (renderer) {
    if (lighting.drawwithoutculling) renderer->setCullMode(cull);
    if (tinted) clearTint(renderer);
    // The selection box is the local main box under the same matrix as the mesh, so it follows the
    // unit in every draw mode.
    if (selectedUnitId() == unitId) {
      static constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
      const core::BoundingBox& b = bounds.mainLocalBox;
      const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
      renderer->drawBox(lo, hi, kRed, drawn.data(), 0.0f);
    }
  }
  if (boxes) drawUnitBounds();
  // 10.
  drawQuestMarker(*this, drawn);
  // 11.
  if (renderer && !roomShadowPass()) drawMarkers(*this, renderer);
  return true;
}

// Draws two separate things: a textured quad under the unit, then the decals of its visual. The
// quad needs a shadow texture and an aiState below 24; the decals need neither.
void Unit::drawUnitShadow(const float* matrix, int32_t mode) {
  if (!flags.visible || !ensureUnitVisual()) return;
  render::RendererBase* renderer = render::gRenderer;
  render::Visual* visual = unitVisual(false);
  if (renderer && shadow.texture != render::kNoTexture && ai.aiState < 24) {
    renderer->beginShadowDraw();
    // Such a unit gets the quad sized by its radius even when customShadow is set.
    const bool boss = item.faction == kBossFaction && spawn.affixIds[1] != -1;
    if (shadow.customShadow && !boss) {
      // The quad is fitted to the main box and turned with the unit, but laid at height 0 whatever
      // the unit's own height. It takes half extents: a box 2 wide passes 1.
      d3dx::Matrix turn;
      d3dx::matrixRotationY(&turn, spawn.rotation.y);
      const d3dx::Matrix placed = product(turn, translation(spawn.position.x, 0.0f, spawn.position.z));
      const core::BoundingBox& b = bounds.mainLocalBox;
      static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
      renderer->drawShadowQuad(placed.data(), kZero, 0.5f * (b.max.x - b.min.x), 0.5f * (b.max.z - b.min.z),
                               shadow.texture);
    } else {
      // An item at its holder takes the place it was last drawn at; a unit
      // drawn on its own stands at its position under the caller's matrix.
      core::Vector3 at = spawn.position;
      if (holder() != kNoUnit) {
        at = {attachmentMatrix.m[3][0], attachmentMatrix.m[3][1], attachmentMatrix.m[3][2]};
      } else if (matrix && mode == kDrawUnderCaller) {
        d3dx::Vector3 p{at.x, at.y, at.z}, q;
        d3dx::vec3TransformCoord(&q, &p, d3dx::asMatrix(matrix));
        at = {q.x, q.y, q.z};
      }
      const float centre[3] = {at.x, at.y, at.z};
      // The quad reaches a little past the unit: a radius of 0.5 gives a half size of 0.65.
      const float half = 1.3f * motion.radius;
      renderer->drawShadowQuad(identity().data(), centre, half, half, shadow.texture);
    }
    renderer->endShadowDraw();
  }
  if (!visual) return;
  thread_local std::vector<render::VisualAttachment> scratch;
  render::AttachmentList list = attachmentList(*this, scratch);
  render::AttachmentList* attached = list.count ? &list : nullptr;
  // Follows the modes of unitDrawMatrix without its box and placement offsets, and does not write
  // attachmentMatrix: modes other than -1 and -2 use the caller's matrix as it is.
  if (mode == kDrawAtWorld) {
    visual->drawVisualDecals(worldMatrix.data(), mode, attached);
  } else if (mode == kDrawUnderCaller) {
    visual->drawVisualDecals(product(worldMatrix, orIdentity(matrix)).data(), mode, attached);
  } else {
    visual->drawVisualDecals(orIdentity(matrix).data(), mode, attached);
  }
}

// Draws the visual alone into a rectangle, without the markers and selection box of drawUnit and
// without changing attachmentMatrix. Depth state, viewport and view matrix are saved and put back
// around it. Returns true even when nothing could be drawn.
bool Unit::drawUnitView(bool withAttachments, const int32_t rect[4], float k, bool clear, const float* model) {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer || !rect) return true;
  // 1.
  const bool depthWasOn = renderer->isDepthEnabled();
  renderer->setDepthEnabled(1);
  // 2. A unit without height would look at its own eye.
  const float height = motion.height;
  if (!ensureUnitVisual() || !(height > kEpsilon)) {
    // The depth test was already turned on above, so this early way out has to undo it as well.
    if (!depthWasOn) renderer->setDepthEnabled(0);
    return true;
  }
  // 3.
  render::Viewport saved;
  renderer->getViewport(&saved);
  // Held by value, because setViewMatrix is about to replace the renderer's own.
  const d3dx::Matrix savedView = renderer->viewMatrix;
  renderer->setViewport(static_cast<uint32_t>(rect[0]), static_cast<uint32_t>(rect[1]), static_cast<uint32_t>(rect[2]),
                        static_cast<uint32_t>(rect[3]), 0.0f, 1.0f, clear);
  // 4.
  const d3dx::Vector3 eye{0.0f, k * height, -1.4f * height}, at{0.0f, k * height, 0.0f}, up{0.0f, 1.0f, 0.0f};
  // The camera looks level along +z from a distance that grows with the unit, so that tall and
  // short units fill the view alike. With height 2 and k 0.5 the eye is at (0, 1, -2.8) and looks
  // at (0, 1, 0).
  d3dx::Matrix view;
  d3dx::matrixLookAtLH(&view, &eye, &at, &up);
  renderer->setViewMatrix(view.data());
  // 5.
  d3dx::Matrix scale;
  d3dx::matrixScaling(&scale, spawn.scale.x, spawn.scale.y, spawn.scale.z);
  // Scale comes first so that it does not stretch the shift. The shift raises the unit by half its
  // height and brings it 0.75 towards the eye; the caller's model matrix acts last.
  const d3dx::Matrix world = product(product(scale, translation(0.0f, 0.5f * height, -0.75f)), orIdentity(model));
  // 6.
  const bool tinted = baseKind != kPlayerKind && (anyLightCaster(lighting) || lighting.emissiveonly);
  // Wider than in drawUnit: here light-casting units are tinted too, not just the emissive ones.
  if (tinted) setTint(renderer, *this);
  drawAnimatedVisual(world.data(), withAttachments);
  if (tinted) clearTint(renderer);
  // 7.
  renderer->applyViewport(saved, false);
  renderer->setViewMatrix(savedView.data());
  if (!depthWasOn) renderer->setDepthEnabled(0);
  return true;
}

// Works out a place and a colour for the unit's light and adds it to the set. A non-player needs
// diffuse or lightcaster, and ambient rules out every unit, players included.
void Unit::addUnitLight(render::LightSet* lights, const float* matrix, const core::Vector3& offset, float intensity) {
  if (!lights || frontEndScreenOpen()) return;
  const UnitLighting& l = lighting;
  const bool player = baseKind == kPlayerKind;
  if (!player && !l.diffuse && !l.lightcaster) return;
  if (l.ambient) return;
  const d3dx::Matrix& m = orIdentity(matrix);
  d3dx::Vector3 p{offset.x, offset.y, offset.z}, q;
  // The second test keeps a unit without an id from passing for the local player when there is
  // none. The offset argument is not used on this branch.
  if (unitServices().localPlayerId() == unitId && unitId != kNoUnit) {
    // Behind the shoulder, turned with the unit but not scaled by it.
    const float yaw = spawn.rotation.y, c = std::cos(yaw), s = std::sin(yaw);
    // This is the offset (-1, 1, 1) turned by the yaw: at yaw 0 the light stands at x - 1, z + 1,
    // and at a quarter turn at x + 1, z + 1.
    p = {spawn.position.x - c + s, spawn.position.y + 1.0f, spawn.position.z + c + s};
    d3dx::vec3TransformCoord(&q, &p, &m);
  } else {
    const d3dx::Matrix wm = product(worldMatrix, m);
    d3dx::vec3TransformCoord(&q, &p, &wm);
  }
  const float height = motion.height;
  // The height is added after the transform, so it runs along the final y axis however the unit is
  // turned.
  switch (l.lightPosition) {
    case 1: q.y += 0.5f * height; break;
    case 2: q.y -= 0.5f * height; break;
    case 3: q.y += height; break;
    default: break;
  }
  const core::Color4& block = unitLightBlock();
  float colour[4] = {block.r * intensity, block.g * intensity, block.b * intensity, block.a * intensity};
  if (isTorchType(spawn.unitTypeId)) {
    // The phase moves on by a random share of the frame time, which makes the flicker uneven. It
    // advances on each call, so adding a torch twice in a frame speeds it up.
    lighting.flickerPhase += 2.0f * core::gRandomChannels().randomUniform(kRandomUnit) * unitServices().frameDelta();
    // Keeps the fraction, so 1.3 becomes 0.3 and the phase stays in 0..1.
    lighting.flickerPhase -= std::floor(lighting.flickerPhase);
    const float f = torchFlickerScale(lighting.flickerPhase);
    // Dims red, green and blue; alpha keeps its value.
    for (int i = 0; i < 3; ++i) colour[i] *= f;
  }
  const float at[3] = {q.x, q.y, q.z};
  // The first argument is true just for a non-player that got this far by its diffuse flag alone.
  lights->addLight(!l.lightcaster && !player, at, colour, false);
}

void Unit::addUnitLightInRoom(render::LightSet* lights, const float* roomMatrix, bool force) {
  // A held unit adds no light unless it has alwayscastlight or the caller forces it. Force lifts
  // this test alone; those in addUnitLight still apply.
  if (holder() != kNoUnit && !lighting.alwayscastlight && !force) return;
  addUnitLight(lights, roomMatrix, {0.0f, 0.0f, 0.0f}, 1.0f);
}

// True when the unit has effects, a marker or a blended visual. The low-health test uses the same
// limit as deathMarkerSize, and the two have to stay equal or a marker could be drawn for a unit
// reported as not blended.
bool Unit::isUnitBlended() const {
  if (!flags.visible) return false;
  if (markers.questParticles || markers.deathEffect || markers.textures[0] != render::kNoTexture) return true;
  if (markers.textures[1] != render::kNoTexture && healthRatio(*this) < kMarkerHealthShare) return true;
  const render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  return visual && visual->blended;
}

// A shadow texture or at least one decal is enough. aiState is not looked at, so drawUnitShadow
// may still leave the quad out.
bool Unit::unitHasShadow() const {
  if (!flags.visible) return false;
  if (shadow.texture != render::kNoTexture) return true;
  render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  return visual && visual->visualDecalCount() >= 1;
}

// Turns wear bits into a texture and the flags to store. Tests run in order of rank: 1 or 32 means
// no wear texture, then 2 with an ancient texture, then 64, then 128, then the lower grades. Bits
// outside these leave the unit as it was, as does an unknown unit type.
void Unit::setUnitWear(uint32_t wearFlags) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(spawn.unitTypeId);
  if (!type) return;
  auto has = [](const database::OwnedText& t) { return t.get() && *t.get(); };
  const database::OwnedText* pick = nullptr;
  uint32_t stored = wearFlags;
  bool known = true;
  if (wearFlags & (1u | 32u)) {
    stored = 1;
  } else if ((wearFlags & 2u) && has(type->ancienttexture)) {
    pick = &type->ancienttexture;
  } else if (wearFlags & 64u) {
    // Without a texture of this kind the unit is stored as plain, flag 1; the treasure case below
    // does the same.
    if (has(type->newtexture)) pick = &type->newtexture;
    else stored = 1;
  } else if (wearFlags & 128u) {
    if (has(type->treasuretexture)) pick = &type->treasuretexture;
    else stored = 1;
  } else if (wearFlags & (2u | 4u | 8u | 16u)) {
    // A grade without its own texture falls back to a milder one: flag 4 tries dank, then old,
    // then worn, while flag 16 can get worn alone. If none is there, the flags are still stored
    // but no texture is picked.
    if ((wearFlags & (2u | 4u)) && has(type->danktexture)) pick = &type->danktexture;
    else if ((wearFlags & (2u | 4u | 8u)) && has(type->oldtexture)) pick = &type->oldtexture;
    else if (has(type->worntexture)) pick = &type->worntexture;
  } else {
    known = false;
  }
  if (!known) return;
  item.wearFlags = stored;
  // The old texture is released before the member is overwritten, otherwise its handle would be
  // lost.
  render::releaseTexture(&item.wearTexture);
  if (pick) item.wearTexture = render::acquireTexture(pick->get());
}

// Joins every pair of the eight corners, 28 lines a box, so diagonals show as well and the corner
// order does not matter. Static units and those with obb show their world corners; others show
// each oriented box.
void Unit::drawUnitBounds() {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer) return;
  static constexpr float kYellowLine[4] = {1.0f, 1.0f, 0.0f, 1.0f};
  if (flags.isStatic || item.obb) {
    for (int a = 0; a < 8; ++a) {
      for (int b = a + 1; b < 8; ++b) renderer->drawLine(bounds.worldCorners[a], bounds.worldCorners[b], kYellowLine);
    }
    return;
  }
  for (uint32_t i = 0; i < boxFrame.orientedBoxes.count; ++i) {
    const core::CornerBox* box = boxFrame.orientedBoxes.items[i];
    if (!box) continue;
    for (int a = 0; a < 8; ++a) {
      for (int b = a + 1; b < 8; ++b) {
        const float p[3] = {box->corners[a].x, box->corners[a].y, box->corners[a].z};
        const float q[3] = {box->corners[b].x, box->corners[b].y, box->corners[b].z};
        renderer->drawLine(p, q, kYellowLine);
      }
    }
  }
}

}  // namespace units

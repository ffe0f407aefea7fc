// The animation state of a unit: logical actions mapped to the model's
// animations, the clock of the current animation and the events it raises,
// and the unit's reference on its visual.
#include <cmath>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "render/model.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "units/unit.h"
#include "units/unit_drawing_seams.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr int32_t kLoopEvent = 10;
constexpr float kCatchUpWindow = 0.1f;
constexpr uint32_t kRandomUnit = 1;
constexpr int32_t kCrossbowKind = 2;
constexpr int32_t kBowKind = 3;
constexpr int32_t kDaggerKind = 12;
constexpr uint32_t kOffHandContainer = 5;
constexpr uint32_t kWeaponContainer = 6;

// An unused event slot carries a negative time; the margin still lets an event at 0 count as real.
bool isEmptyEvent(const render::AnimationMarker& marker) { return marker.time < -kEpsilon; }

const Unit* firstItem(const Unit& unit, uint32_t container) {
  const core::IdArray& items = unit.containers[container];
  return items.count > 0 ? gUnitTable().unitAt(items.items[0]) : nullptr;
}

}  // namespace

// Maps an action to a slot by the weapon a player holds; other kinds and bare hands use action -
// 1. Action 3 is slot 2 bare-handed, 25 with a crossbow, 19 with a bow, 11 with another weapon and
// 31 when the off hand is filled as well.
int32_t Unit::stanceAnimation(int32_t action) const {
  const Unit* weapon = baseKind == kPlayerKind ? firstItem(*this, kWeaponContainer) : nullptr;
  const bool basic = action >= 1 && action <= 6;
  if (weapon) {
    if (weapon->baseKind == kCrossbowKind) return basic ? 22 + action : 23;
    if (weapon->baseKind == kBowKind) return basic ? 16 + action : 17;
    const int32_t first = firstItem(*this, kOffHandContainer) ? 29 : 9;
    if (basic) return first + action - 1;
    switch (action) {
      case 7: return weapon->baseKind == kDaggerKind ? 6 : first;
      case 8: return first == 29 ? 35 : 15;
      case 9: return first == 29 ? 36 : 16;
      default: return first;
    }
  }
  if (basic) return action - 1;
  return action >= 7 && action <= 9 ? action - 1 : 0;
}

void Unit::playUnitAnimation(int32_t action, bool randomStart) {
  render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  if (!visual) return;
  int32_t slot = stanceAnimation(action);
  if (!visual->visualHasAnimation(slot)) slot = 0;
  animation.action = action;
  // Nothing can play before loading. Only the action is kept, and animation -1 differs from a real
  // slot, so a call after loading starts the animation.
  if (!animation.visualLoaded) {
    animation.animation = -1;
    animation.time = animation.speed = animation.duration = -1.0f;
    animation.rate = 0.0f;
    return;
  }
  // A repeated request leaves the running animation and its clock alone, even with randomStart.
  if (slot == animation.animation) return;
  if (animation.animation >= 0) visual->stopVisualAnimation(animation.animation, 0.0f);
  if (slot >= 0) visual->playVisualAnimation(slot, 0.0f, 1.0f);
  animation.previousAnimation = animation.animation;
  animation.blendTime = animation.time;
  visual->sampleVisualAnimations();
  animation.animation = slot;
  // A negative clock differs from the start time set below; an old clock of 0 would make
  // setAnimationTime(0) return before it clears the events.
  animation.time = -1.0f;  // the new clock starts wherever it is set below
  recomputeBounds();
  animation.duration = visual->visualAnimationDuration(slot);
  animation.speed = 1.0f;  // visuals play every animation at its own speed
  // The fraction of the animation played per unit of time: a duration of 2 gives 0.5, and one near
  // zero gives 0 instead of a division by it.
  animation.rate = animation.duration > kEpsilon ? animation.speed / animation.duration : 0.0f;
  if (randomStart) {
    // The events before a random start are caught up, not all played at once.
    setAnimationTime(core::gRandomChannels().randomUniform(kRandomUnit) * animation.duration, true);
  } else {
    setAnimationTime(0.0f, false);
  }
}

void Unit::setAnimationTime(float t, bool catchUp) {
  render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  if (!visual || !animation.visualLoaded || !(t >= 0.0f) || !std::isfinite(t) || animation.animation < 0) return;
  if (std::fabs(t - animation.time) <= kEpsilon) return;
  animation.time = animation.loopTime = t;
  render::AnimationMarker* events = visual->visualAnimationSlot(animation.animation);
  if (!events) return;
  for (int32_t e = 0; e < render::kAnimationEventCount; ++e) events[e].fired = 0;
  if (!catchUp) return;
  // Events before t are marked as fired so that advanceAnimation skips them, but only those of the
  // last 0.1 are heard. At t = 1, events at 0.3 and 0.95 are both marked and only the second
  // sounds.
  for (int32_t e = 0; e < render::kAnimationEventCount; ++e) {
    if (isEmptyEvent(events[e]) || events[e].time >= t) continue;
    events[e].fired = 1;
    if (events[e].time >= t - kCatchUpWindow) playAnimationEventSound(e);
  }
}

// Moves the clock and raises the events it passes. With duration 1, loopTime 0.9 and step 0.25,
// the clock reaches 1.15: the rest of the loop's events are raised, the marks are cleared,
// loopTime wraps to 0.15 and events before 0.15 are raised again. time itself runs on unwrapped.
void Unit::advanceAnimation(float step) {
  render::Visual* visual = animation.visual ? animation.visual->visual : nullptr;
  if (!visual || !animation.visualLoaded || !std::isfinite(step) || !(step > kEpsilon)) return;
  if (animation.animation < 0 || !(animation.duration > kEpsilon)) return;
  animation.time += step;
  animation.loopTime += step;
  render::AnimationMarker* events = visual->visualAnimationSlot(animation.animation);
  // The loop's own event is played at the wrap below, not by its time.
  auto raiseBelow = [&](float time) {
    if (!events) return;
    for (int32_t e = 0; e < kLoopEvent; ++e) {
      if (isEmptyEvent(events[e]) || events[e].fired || events[e].time >= time) continue;
      events[e].fired = 1;
      playAnimationEventSound(e);
    }
  };
  raiseBelow(animation.loopTime);
  if (animation.loopTime < animation.duration) return;
  playAnimationEventSound(kLoopEvent);
  if (events) {
    for (int32_t e = 0; e < render::kAnimationEventCount; ++e) events[e].fired = 0;
  }
  // fmod drops several whole loops at once, so after a long step an event is raised at most twice,
  // once before the wrap and once after it.
  animation.loopTime = std::fmod(animation.loopTime, animation.duration);
  raiseBelow(animation.loopTime);
}

void Unit::setAnimationOverride(bool on, int32_t animationSlot) {
  if (on) {
    animation.overrideOn = 1;
    animation.overrideAnimation = animationSlot;
    return;
  }
  animation.overrideOn = 0;
  // With -1 as the current slot, the next playUnitAnimation finds a difference and starts its
  // animation afresh.
  animation.animation = -1;
  animation.time = 0.0f;
}

void Unit::playAnimationEventSound(int32_t event) {
  int32_t slot = -1;
  switch (event) {
    case 0:
    case 1: {
      // Left and right footsteps by the floor's surface; an unknown one is silent.
      const int32_t surface = floorSurfaceType(*this);
      // Each surface has a pair of slots from 4 on: surface 2 with event 1 gives 4 + 4 + 1 = 9.
      if (surface >= 0 && surface <= 4) slot = 4 + 2 * surface + event;
      break;
    }
    case 3: slot = 34; break;
    case 4: slot = 29; break;
    case 7:
    case 8: slot = 41; break;
    case 9: slot = 46; break;
    default: break;  // 2, 5, 6 and the loop's end play nothing
  }
  if (slot >= 0) playUnitAudible(this, slot, 0);
}

bool Unit::acquireUnitVisual(int32_t variant) {
  releaseVisual(animation.visual);
  // The new visual is only acquired here, not loaded; ensureUnitVisual sets this flag after
  // loading.
  animation.visualLoaded = 0;
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(spawn.unitTypeId);
  if (!type) return false;
  animation.visual = render::gVisualManager().acquireUnitTypeVisual(spawn.unitTypeId, variant, flags.sharedVisual != 0,
                                                                    unitId, spawn.roomIndex, 1, 1, type->animated,
                                                                    baseKind == kPlayerKind, spawn.placementId);
  loadUnitAudible(*this);
  return animation.visual && animation.visual->visual;
}

// Acquires variant 0 if there is no visual, then loads it. A failed load leaves visualLoaded at 0,
// so a later call tries again.
bool Unit::ensureUnitVisual() {
  if (animation.visual && animation.visualLoaded) return true;
  if (!animation.visual && !acquireUnitVisual(0)) return false;
  render::Visual* visual = animation.visual->visual;
  if (!visual || !visual->loadVisual(true) || !visual->isVisualLoaded()) return false;
  // Set before recomputeBounds, which takes the visual's boxes only when this flag is on.
  animation.visualLoaded = 1;
  recomputeBounds();
  if (unitClass != kClassVermin) {
    enterIdleState(*this);
    refreshWholeModel();
  }
  return true;
}

void Unit::refreshUnitVisual(int32_t variant) {
  releaseVisual(animation.visual);
  animation.visualLoaded = 0;
  animation.animation = -1;
  acquireUnitVisual(variant);
  // The new visual is not loaded yet, so the bounds fall back to the unit type's extents.
  recomputeBounds();
  refreshWholeModel();
}

// The result may be a visual that is not loaded, even when load is true and loading failed; a
// caller that needs its data checks visualLoaded.
render::Visual* Unit::unitVisual(bool load) {
  if (load) ensureUnitVisual();
  return animation.visual ? animation.visual->visual : nullptr;
}

render::TextureHandle Unit::unitVisualTexture() {
  render::TextureHandle texture = render::kNoTexture;
  if (render::Visual* visual = unitVisual(false)) visual->visualTexture(&texture);
  return texture;
}

core::Color4 Unit::unitVisualColor() {
  float rgba[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (render::Visual* visual = unitVisual(false)) visual->visualColor(rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

int32_t Unit::visualBoneIndex(int32_t number) {
  render::Visual* visual = unitVisual(false);
  if (!visual || !animation.visualLoaded) return -2;
  return visual->findVisualBoneById(number, 0);
}

bool Unit::animationEventTime(int32_t event, float& out) {
  render::Visual* visual = unitVisual(false);
  if (!visual || animation.animation < 0 || event < 0 || event >= render::kAnimationEventCount) return false;
  const render::AnimationMarker* events = visual->visualAnimationSlot(animation.animation);
  if (!events || isEmptyEvent(events[event])) return false;
  out = events[event].time;
  return true;
}

}  // namespace units

#pragma once
// A visual with the animations, events and boxes a test gives it, held by a
// reference of its own (not the visual manager's, so releasing it only
// clears the holder).
#include <cstdint>
#include <map>

#include "render/model.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "units/unit.h"

namespace units_testing {

class FakeVisual : public render::InertVisual {
 public:
  FakeVisual() : render::InertVisual(render::kMeshVisual) { loaded = true; }

  struct Animation {
    float duration = 1.0f;
    render::AnimationMarker events[render::kAnimationEventCount];
  };

  // An animation slot of that duration; events are added with addEvent.
  Animation& addAnimation(int32_t slot, float duration) {
    Animation& a = animations[slot];
    a.duration = duration;
    return a;
  }
  void addEvent(int32_t slot, int32_t event, float time) { animations[slot].events[event].time = time; }
  void addBox(const float min[3], const float max[3]) { render::appendExtentBoxFromCorners(boxes, min, max, 0); }

  bool visualHasAnimation(int32_t slot) override { return animations.count(slot) != 0; }
  float visualAnimationDuration(int32_t slot) override {
    auto it = animations.find(slot);
    return it == animations.end() ? 0.0f : it->second.duration;
  }
  render::AnimationMarker* visualAnimationSlot(int32_t slot) override {
    auto it = animations.find(slot);
    return it == animations.end() ? nullptr : it->second.events;
  }
  render::ExtentBoxList* visualExtentBoxes() override { return &boxes; }
  void visualTexture(render::TextureHandle* out) override { *out = texture; }

  // Gives the unit this visual, loaded.
  void attachTo(units::Unit& unit) {
    unit.animation.visual = &ref;
    unit.animation.visualLoaded = 1;
  }

  std::map<int32_t, Animation> animations;
  render::ExtentBoxList boxes;
  render::TextureHandle texture = render::kNoTexture;
  render::VisualRef ref{this};
};

}  // namespace units_testing

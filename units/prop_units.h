#pragma once
// Props: static scenery, among them the torches whose fire can be put out.
// The trade cabinet builds on the prop.
#include <cstdint>

#include "units/unit.h"

namespace units {

class PropUnit : public Unit {
 public:
  using Unit::Unit;
  ~PropUnit() override;
  const char* className() const override { return "PropUnit"; }

  // Torches draw their fire in the effect pass; other props as any unit.
  bool drawUnit(const float* matrix, int32_t mode) override;
  // Torches get their fire; the mass comes from the box.
  bool initUnit(const CreationRecord& record) override;
  bool updateUnit() override;
  const core::Color4& unitLightBlock() const override;
  bool hasAttachedEffects() const override { return isTorch(); }
  void addUnitLight(render::LightSet* lights, const float* matrix, const core::Vector3& offset,
                    float intensity) override;
  void refreshWholeModel() override {}

  bool isTorch() const;

  core::Color4 lightColour{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t torchState = 0;  // 0 burning, 1 going out, 2 out
  float burnOutTimer = 5.0f;
  int32_t flameBox = -1;  // -2: looked up, the model has none
  EffectInstance* fire = nullptr;
  uint8_t reserved[20] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                          255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

// Box width x depth x height x 2600; a flat box 20800, a dummy 1e6.
float propMass(const core::BoundingBox& box, bool dummy);
// extinguishTorch (units/unit_seams.h) is here: a burning torch starts to go
// out; anything else is left alone.

}  // namespace units

#pragma once
// Shrines, single-use shrines, pools and forges: units that show a particle
// effect and, when activated, cast their unit type's spells at the user.
#include <cstdint>

#include "units/unit.h"

namespace units {

class ShrineUnit : public Unit {
 public:
  using Unit::Unit;
  ~ShrineUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool updateUnit() override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "ShrineUnit"; }

  EffectInstance* particles = nullptr;
  float rechargeTimer = 0.0f;
};

class SingleShotShrineUnit : public Unit {
 public:
  using Unit::Unit;
  ~SingleShotShrineUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "SingleShotShrineUnit"; }

  EffectInstance* particles = nullptr;
  uint8_t charged = 1;
};

class PoolUnit : public Unit {
 public:
  using Unit::Unit;
  ~PoolUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool updateUnit() override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "PoolUnit"; }

  EffectInstance* particles = nullptr;
  int32_t charges = 3;
  float rechargeTimer = 0.0f;
  float particleLift = 2.5f;
};

class ForgeUnit : public Unit {
 public:
  using Unit::Unit;
  ~ForgeUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "ForgeUnit"; }

  EffectInstance* particles = nullptr;
};

// The activation sets the object's target to the user, then calls these.
// A ready shrine casts its spells at its target and starts recharging.
void useShrine(ShrineUnit& shrine);
// Once: identifies every item its target carries.
void useIdentifyShrine(SingleShotShrineUnit& shrine);
// Casts at its target unless the pool it refills is already full.
void usePool(PoolUnit& pool);

}  // namespace units

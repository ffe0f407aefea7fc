#pragma once
// The classes the factory builds, one per group of base kinds. Each builds
// as a unit, then sets its own fields; its destructor releases what it owns
// before the unit's own destruction runs. Kinds with behaviour of their own
// (shrines, traps, containers, doors, the cabinet, the player) gain it with
// their own code; here they are their fields and identity.
#include <cstdint>

#include "core/ptr_array.h"
#include "units/container_units.h"
#include "units/door_units.h"
#include "units/prop_units.h"
#include "units/shrine_units.h"
#include "units/unit.h"

namespace units {

class WeaponUnit : public Unit {
 public:
  using Unit::Unit;
  void refreshWholeModel() override;
  const char* className() const override { return "WeaponUnit"; }
};

class QuiverUnit : public Unit {
 public:
  using Unit::Unit;
  bool initUnit(const CreationRecord& record) override;
  const char* className() const override { return "QuiverUnit"; }
};

class WearableUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "WearableUnit"; }
};

class ItemUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "ItemUnit"; }
};

class TreasureUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "TreasureUnit"; }
};

// Its stack count is the amount.
class GoldUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "GoldUnit"; }
};

class CreatureUnit : public Unit {
 public:
  using Unit::Unit;
  bool initUnit(const CreationRecord& record) override;
  const char* className() const override { return "CreatureUnit"; }
};

class VerminUnit : public Unit {
 public:
  using Unit::Unit;
  bool initUnit(const CreationRecord& record) override;
  const char* className() const override { return "VerminUnit"; }
};

// Vermin of the three dragon types; drawn in the effect pass only while an
// effect is attached, which nothing does yet.
class DragonUnit : public Unit {
 public:
  using Unit::Unit;
  ~DragonUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return attachedEffect != nullptr; }
  const char* className() const override { return "DragonUnit"; }

  EffectInstance* attachedEffect = nullptr;
};

class AnkleBiterUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "AnkleBiterUnit"; }
};

class CharacterUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "CharacterUnit"; }
};

class TrapUnit : public Unit {
 public:
  using Unit::Unit;
  ~TrapUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "TrapUnit"; }

  int32_t flameBox = -1;  // -2: looked up, the model has none
  EffectInstance* particles = nullptr;
};

class ProjectileUnit : public Unit {
 public:
  using Unit::Unit;
  ~ProjectileUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return spawn.unitTypeId == 128; }
  const char* className() const override { return "ProjectileUnit"; }

  render::TextureHandle halo = render::kNoTexture;
};

class BlastUnit : public Unit {
 public:
  using Unit::Unit;
  ~BlastUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool hasAttachedEffects() const override { return true; }
  const char* className() const override { return "BlastUnit"; }

  render::TextureHandle flare = render::kNoTexture;
};

class ExplodeUnit : public Unit {
 public:
  using Unit::Unit;
  bool updateUnit() override;
  const char* className() const override { return "ExplodeUnit"; }

  int32_t triggered = 0;
  uint8_t started = 0;
  float animationTime = 0.0f;
};

struct StockEntry {
  uint32_t price;
  int32_t itemId;
};

// A merchant's wares.
class TradeCabinetUnit : public PropUnit {
 public:
  // Each cabinet has a restock record from construction to destruction.
  TradeCabinetUnit(int32_t unitId, int32_t baseKind, int32_t unitTypeId);
  ~TradeCabinetUnit() override;
  // A due restock replaces the stock anyway: it goes instead of unloading.
  void unloadUnitResources(bool keepSounds = false) override;
  const char* className() const override { return "TradeCabinetUnit"; }

  uint32_t open = 0;
  core::GrowArray<StockEntry> stock{16};
};

class PlayerUnit : public Unit {
 public:
  using Unit::Unit;
  const char* className() const override { return "PlayerUnit"; }

  // Nothing is drawn while a front-end screen is open.
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  // The attach points from the loaded model, then the equipment hooks.
  void refreshWholeModel() override;
  void glovesChanged() override;
  void bootsChanged() override;
  void weaponChanged() override;
  void offHandChanged() override;
  void spareOffHandChanged() override;
  void spareWeaponChanged() override;
  void bodyChanged() override;
  void helmChanged() override;
  // Item -1 removes the control's record; otherwise it is made or reused.
  void attachEquipment(int32_t controlId, int32_t itemId, int32_t holderBone, int32_t holderPoint,
                       int32_t attachedPoint, bool visible, const core::Matrix& transform);

  uint32_t secretsFound = 0;
  uint32_t treasuresFound = 0;
  int32_t attachPointBones[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace units

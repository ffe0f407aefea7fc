#pragma once
// Chests, vases and crates: opened by the player or broken open by a strike,
// they play their opening (or vanish in smoke), give up the items registered
// for their placement and their loot, and go. Unit type 256 is the quest
// reward chest.
#include <cstdint>

#include "units/unit.h"

namespace units {

inline constexpr int32_t kQuestRewardChestType = 256;

class ContainerUnit : public Unit {
 public:
  using Unit::Unit;
  ~ContainerUnit() override;
  bool drawUnit(const float* matrix, int32_t mode) override;
  bool initUnit(const CreationRecord& record) override;
  bool updateUnit() override;
  bool hasAttachedEffects() const override { return particles != nullptr; }
  // The particles still showing stay behind in the room for a while.
  void detachUnitFromRoom() override;
  const char* className() const override { return "ContainerUnit"; }

  bool smokeKind() const { return item.explodeOnOpen != 0; }

  int32_t hasOpenAnimation = 0;
  int32_t state = 0;  // 0 still, 1 opening
  uint8_t inert = 1;
  uint8_t animationStarted = 0;
  float openingTime = 0.0f;
  EffectInstance* particles = nullptr;
  int32_t waitingOpener = kNoUnit;
};

// openContainer (units/unit_seams.h) is here: an inert container only
// remembers its opener and plays its use sound; any other starts opening and
// counts as destroyed at once.

}  // namespace units

#pragma once
// The static traits of each base kind: the flags initialisation copies into
// a unit, and its unit class.
#include <cstdint>

namespace units {

// Unit classes: what the AI and the hostility rules treat a unit as.
inline constexpr uint32_t kClassNone = 0;
inline constexpr uint32_t kClassVermin = 1;
inline constexpr uint32_t kClassActor = 3;  // players, creatures, traps, projectiles, blasts

struct UnitKindProperties {
  uint8_t pickupable;
  uint8_t selectable;
  uint8_t selfPropelled;
  uint8_t hearsNoises;
  uint8_t takesHitEffects;
  uint8_t hasInventory;
  uint8_t perceives;
  uint8_t isStatic;
  uint8_t rigidBody;
  uint32_t unitClass;
};

// Null for -1, for kinds outside 0..57 and for kind 30, which names no kind.
const UnitKindProperties* unitKindTraits(int32_t baseKind);

}  // namespace units

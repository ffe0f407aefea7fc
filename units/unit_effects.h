#pragma once
// The effects a unit carries: handing records to a unit, taking them off,
// applying its listed ones, counting timed ones down, and the shrine buff.
#include <cstdint>

namespace units {

class Unit;

inline constexpr uint32_t kActiveEffects = 0;
inline constexpr uint32_t kPrimaryHitEffects = 1;
inline constexpr uint32_t kSecondaryHitEffects = 2;
inline constexpr uint32_t kShrineBuffSlot = 4;

// The unit takes the record: a buff from a shrine fills the shrine-buff
// slot; an instantaneous carried effect is applied and freed; any other
// joins the active list.
void addEffectToUnit(Unit& unit, int32_t handle);
// Takes the effect off the unit and frees it; a handle the unit does not
// list changes nothing but the shrine-buff slot.
void removeUnitEffect(Unit& unit, int32_t handle);
// Applies the active list's entry; 1 when it stays, 0 when it was removed.
int32_t applyListedEffect(Unit& unit, uint32_t index);
// Lowers every started timed effect by dt and removes the spent ones.
void countDownUnitEffects(Unit& unit, float dt);

// The icon and message of a shrine buff by its kind; null for none.
struct ShrineBuffDisplay {
  const char16_t* icon;
  const char16_t* message;
};
const ShrineBuffDisplay* shrineBuffDisplay(int32_t kind, int32_t damageKind);

}  // namespace units

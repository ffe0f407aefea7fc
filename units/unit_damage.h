#pragma once
// A strike's hit list, its targets and chance, and what a hit does to life:
// resistances, blows from behind, shield blocks, sounds and the push.
#include <cstdint>

#include "core/id_array.h"

namespace units {

class Unit;
struct EffectRecord;

// Attack styles.
inline constexpr int32_t kStyleDirect = 15;
inline constexpr int32_t kStyleBestInArc = 16;
inline constexpr int32_t kStyleOwnTarget = 17;

// Sound events of a unit's sound set.
inline constexpr int32_t kSoundAttack = 28;
inline constexpr int32_t kSoundSwing = 29;
inline constexpr int32_t kSoundBlockedHit = 37;
inline constexpr int32_t kSoundUnblockedHit = 38;

// Rebuilds the attacker's primary hit list before a strike.
void buildHitEffects(Unit& attacker);
float hitChance(const Unit& attacker, const Unit& defender);
// Deals the list to the targets in reach and charges its prices; true when
// anything was hit.
bool resolveStrike(Unit& attacker, core::IdArray& hitList);
// The attacker pays each price of the list, lowered by the reduction.
void applyStrikeSelfEffects(Unit& attacker, const core::IdArray& hitList, float reduction);
// The unit's attack effects on itself, then its weapon's on the weapon.
void applyAttackTriggerEffects(Unit& unit);
// A kind-18 record's change of life.
void applyDamage(Unit& unit, EffectRecord& record);

}  // namespace units

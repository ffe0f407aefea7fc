#pragma once
// Engage: a monster fights the unit it has seen. Once a frame it closes to
// the distance its way of attacking needs, faces the target, starts attacks
// as the attack timer allows, resolves the strike inside its attack
// animation's window and holds a landed melee blow for a moment.
#include <cstdint>

namespace units {

class Unit;

inline constexpr int32_t kStyleCloseCombat = 1;
inline constexpr int32_t kStyleRanged = 2;
inline constexpr int32_t kStyleSummoning = 6;
// A summoner keeps at most this many of its creations in its room.
inline constexpr int32_t kSummonCap = 4;

// Close combat, ranged or summoning, from the damage rates and the weapon;
// kept as the unit's combat style too.
int32_t chooseCombatStyle(Unit& unit);
void runEngage(Unit& unit);

}  // namespace units

#pragma once
// Collisions between two units of one room: moving units push apart by mass
// and bounce off each other; a mover that meets a static unit is corrected
// against its cylinder or box. Both tell the units about the impact, make a
// noise and play the "collide" sound.
#include <cstdint>

namespace units {

class Unit;

// Sound event of a contact between units.
inline constexpr int32_t kCollideAudibleEvent = 24;

// False when the pair was rejected before any test, true otherwise.
bool collideUnits(Unit& a, Unit& b);
// True on contact. The mover's position is corrected either way.
bool collideWithStaticUnit(Unit& mover, Unit& obstacle);
// The knock-back strength of the unit at its level.
float ramDamage(const Unit& unit);

}  // namespace units

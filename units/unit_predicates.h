#pragma once
// Small rules about units that the AI, combat and the interface ask: life
// state, identity, hostility, reach, hearing, and the experience table.
// isLocalPlayer is in units/unit_physics.h.
#include <cstdint>

namespace units {

class Unit;

bool isConscious(const Unit& unit);
bool isKnockedOutOrDead(const Unit& unit);
// Neither up nor knocked out.
bool isUnitDead(const Unit& unit);
bool isAlive(const Unit& unit);
bool isPlayerUnit(const Unit& unit);
bool isLightCaster(const Unit& unit);
bool isHostileTo(const Unit& unit, const Unit& other);
// A player may also break a container that explodes when opened.
bool canAttack(const Unit& unit, const Unit& other);

// Adds to the damage taken since the previous tick; the new total.
float addRecentDamage(Unit& unit, float amount);
void consumeOneFromStack(Unit& unit);
float primaryDamagePerSecond(const Unit& unit);
float secondaryDamagePerSecond(const Unit& unit);
// The unit's reach at its level, plus its weapon's at the weapon's level.
float attackReach(const Unit& unit);

// The AI's hearing: the loudest noise of the unit's room within its aural
// radius raises its alertness.
void hearNoise(Unit& unit);

// The experience total at which the level ends, 1..98; all bits set outside.
uint32_t xpForLevel(int32_t level);
uint32_t levelXpThreshold(int32_t level);

}  // namespace units

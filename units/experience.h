#pragma once
// Experience, the level-up rule and the points a player spends.
#include <cstdint>

namespace units {

class Unit;

// The level experience alone reaches.
inline constexpr int32_t kExperienceLevelCap = 7;
// The experience-bonus kind a shrine buff may be.
inline constexpr int32_t kExperienceBonusKind = 3;

// Adds the gain (raised by a shrine's bonus); reaching the level's
// threshold raises the level by one at most, up to the cap, and refills
// the pools.
void addExperience(Unit& unit, int32_t points);
// Stat ids 16, 20, 24, 28, 32, 36: strength to wisdom; any other keeps the point.
void spendAttributePoint(Unit& unit, int32_t statId);
void spendTalentPoint(Unit& unit, int32_t skillId);
void spendMasteryPoint(Unit& unit, int32_t skillId);

}  // namespace units

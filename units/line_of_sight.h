#pragma once
// What a unit can see: a straight sight line within one room, or through
// one see-through portal into the next. A room's blockers are its units
// that are marked as overlapping obstructions.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class Unit;

bool lineOfSight(const Unit& unit, const Unit& other);
bool lineOfSightBetween(int32_t aId, const core::Vector3& a, int32_t roomA, int32_t bId, const core::Vector3& b,
                        int32_t roomB);

}  // namespace units

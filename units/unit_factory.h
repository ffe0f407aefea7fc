#pragma once
// The factory: the class of a new unit follows from its base kind (and, for
// vermin, from its unit type).
#include <cstdint>

namespace units {

class Unit;

// A new unit of the kind's class, or null for a kind outside 0..57 or one
// without a class (6, 30, 33, 34).
Unit* createUnitObject(int32_t baseKind, int32_t unitTypeId, int32_t unitId);

}  // namespace units

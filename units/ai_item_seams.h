#pragma once
// What a dying monster asks of the loot generator and the held items.
#include <cstdint>

#include "core/math_types.h"
#include "units/held_items.h"

namespace units {

// The drops of one source at a place.
void dropLoot(int32_t dungeon, int32_t room, int32_t levelA, int32_t levelB, const core::Vector3& position,
              int32_t dropSourceKind);
// One item of a unit type or category at the place; the factory's result.
int32_t spawnItemOfType(int32_t dungeon, int32_t room, int32_t level, int32_t dropSourceKind,
                        const core::Vector3& position, int32_t unitTypeId);

}  // namespace units

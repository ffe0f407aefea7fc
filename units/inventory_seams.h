#pragma once
// What the inventory and the item tooltips use of the skills and the effect
// texts.
#include <cstddef>
#include <cstdint>

#include "core/id_array.h"

namespace units {

class Unit;

// The item casts the spells its unit type names at the user's target;
// false when the user cannot use it.
bool useItemSpells(Unit& user, Unit& item);
// The texts of every effect record of the list, one line each; the length written.
size_t describeEffectList(const core::IdArray& list, char16_t* buffer, size_t capacity);

}  // namespace units

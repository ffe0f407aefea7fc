#pragma once
// Where casts start: the selected skill of a unit, a kind-51 effect, and an
// item, shrine or pool casting the spells of its unit type. Each sends a
// skill use through the client; the messages' arrival does the rest.
#include <cstdint>

namespace units {

class Unit;
struct EffectRecord;

// Casts the unit's selected skill (client message 52).
void castSelectedSkill(Unit& unit);
// The spell a kind-51 effect names, cast from the unit (or its holder).
void castEffectSpell(Unit& unit, EffectRecord& record);
// The item casts every spell of its unit type at the user; false when the
// user cannot act or the item is used up.
bool useItemSpells(Unit& user, Unit& item);

}  // namespace units

#pragma once
// Moving a unit, and everything bound to it, from one dungeon instance to
// another. A unit remembers where it came from, so that going back returns
// it to the spot it left.
#include <cstdint>

namespace units {

class Unit;

// Leaves the unit where it was when no instance has the destination index.
// The local player's unit goes to the given room's start point, or, going
// back to the dungeon it came from, to where it left it. Carried items,
// attached units and socketed gems follow with no room.
void moveUnitToDungeon(Unit& unit, int32_t fromDungeon, int32_t toDungeon, int32_t roomId);
// The unit's sounds move to its position as heard from the player's room.
void refreshUnitAudible(Unit& unit);

}  // namespace units

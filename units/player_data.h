#pragma once
// The player's part of a save game: the unit's identity, level, points, base
// values, skill levels, attributes, carried items (by type, affixes, stack
// and level) and three settings of the heads-up display, as key=value lines
// in a fixed order.
namespace core {
class FileStream;
}

namespace units {

class Unit;

// False, with nothing written, when the unit is none of the four classes;
// false also when a line could not be written.
bool writePlayerData(Unit& player, core::FileStream& stream);
// The whole record is read and checked before any of it reaches the unit; a
// refused record changes nothing, is logged with its line number and text,
// and answers false. Carried items are requested and arrive with the next
// message pump.
bool readPlayerData(Unit& player, core::FileStream& stream);

}  // namespace units

#pragma once
// The player's part of a save game: the unit's record written to and read
// back from the save stream.
namespace core {
class FileStream;
}

namespace units {

class Unit;

// False when the record could not be written or read; the save or load is
// then abandoned by the caller.
bool writePlayerData(Unit& player, core::FileStream& stream);
bool readPlayerData(Unit& player, core::FileStream& stream);

}  // namespace units

#pragma once
// Saving and loading the player's game: the player's record and the quest
// log in one save file of the user folder, named after the character.
#include <cstdint>

namespace core {
class FileStream;
}
namespace units {
class Unit;
}

namespace app {

// The parts a save holds, in order; the owners' operations unless a test
// installs its own.
struct SaveGameParts {
  bool (*writePlayer)(units::Unit& player, core::FileStream& stream);
  bool (*readPlayer)(units::Unit& player, core::FileStream& stream);
  bool (*writeJournal)(core::FileStream& stream);
  bool (*readJournal)(core::FileStream& stream);
};
// Null restores the owners' operations.
void setSaveGameParts(const SaveGameParts* parts);

// Writes the save of that name for the player. The file is replaced only
// when every part was written and the new file committed; otherwise the old
// save stays as it was. Failures are reported; true on success.
bool saveGame(const char16_t* name, units::Unit* player);
// Reads the save of that name into the player; failures are reported.
bool loadGame(const char16_t* name, units::Unit* player);

// The console commands, for the local player's unit; nothing without one.
void saveGameCommand(const char16_t* name);
void loadGameCommand(const char16_t* name);

}  // namespace app

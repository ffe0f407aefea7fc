#include "app/game_save_loader.h"

#include "app/save_game.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"

namespace app {

// Before the player's unit exists (from the main menu) the record is read
// when the unit is made; the save must still open.
bool GameSaveLoader::loadSavedGame(const char16_t* name) {
  if (units::Unit* player = client_.localPlayerUnit()) return loadGame(name, player);
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(name);
  if (!stream) {
    core::showErrorBox(u"Error - Failed to open save game '%s'", name);
    return false;
  }
  stream->closeFileStream();
  return true;
}

}  // namespace app

#include "app/save_game.h"

#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "ui/journal_screen.h"
#include "units/player_data.h"

namespace app {

namespace {
const SaveGameParts kOwnersParts = {units::writePlayerData, units::readPlayerData, ui::writeJournal, ui::readJournal};
const SaveGameParts* gParts = &kOwnersParts;

// A save stream dropped without closing removes its temporary file, so
// nothing of a half-written save replaces the old one.
void abandonSave(core::FileStream* stream) {
  core::gGameFileSystem().removeOpenStream(stream);
  delete stream;
}
}  // namespace

void setSaveGameParts(const SaveGameParts* parts) { gParts = parts ? parts : &kOwnersParts; }

bool saveGame(const char16_t* name, units::Unit* player) {
  if (!name || !player) return false;
  core::GameFileSystem& files = core::gGameFileSystem();
  // A refused name has already been reported by the file system.
  const bool acceptable = core::isAcceptableCharacterName(name);
  core::FileStream* stream = files.createSavedGame(name);
  if (!stream) {
    if (acceptable) core::showErrorBox(u"Error - Failed to create save game '%s'", name);
    return false;
  }
  if (!gParts->writePlayer(*player, *stream)) {
    abandonSave(stream);
    core::showErrorBox(u"Error - Failed to save player data to save game '%s'", name);
    return false;
  }
  if (!gParts->writeJournal(*stream)) {
    abandonSave(stream);
    core::showErrorBox(u"Error - Failed to save player UI data to save game '%s'", name);
    return false;
  }
  // The quest log stays: the next save of this game writes it again.
  if (!stream->closeFileStream()) {
    core::showErrorBox(u"Error - Failed to create save game '%s'", name);
    return false;
  }
  return true;
}

bool loadGame(const char16_t* name, units::Unit* player) {
  if (!name || !player) return false;
  const bool acceptable = core::isAcceptableCharacterName(name);
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(name);
  if (!stream) {
    if (acceptable) core::showErrorBox(u"Error - Failed to open save game '%s'", name);
    return false;
  }
  const char16_t* failure = nullptr;
  if (!gParts->readPlayer(*player, *stream)) {
    failure = u"Error - Failed to restore player data from save game '%s'";
  } else if (!gParts->readJournal(*stream)) {
    failure = u"Error - Failed to restore player UI data from save game '%s'";
  }
  stream->closeFileStream();
  if (failure) core::showErrorBox(failure, name);
  return failure == nullptr;
}

}  // namespace app

#include "core/game_file_system.h"

#include <algorithm>

#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "ui/error_box.h"

namespace core {

const ArchiveKind kArchiveKinds[kArchiveSlots] = {
    {nullptr, nullptr},
    {u"visuals.tmb", u"visuals"},
    {u"audibles.tmb", u"Audibles"},
    {u"mesh.tmb", u"mesh"},
    {u"shaders.tmb", u"shaders"},
    {u"sounds.tmb", u"sounds"},
    {u"music.tmb", u"music"},
    {u"texturesEntity.tmb", u"texturesEntity"},
    {u"texturesEnv.tmb", u"texturesEnv"},
    {u"materials.tmb", u"materials"},
    {u"audio.tmb", u"audio"},
    {u"database.tmb", u"database"},
    {u"particles.tmb", u"particles"},
    {u"dungeon.tmb", u"dungeon"},
    {u"help.tmb", u"Help"},
    {u"scripts.tmb", u"Scripts"},
};

GameFileSystem::GameFileSystem() = default;
GameFileSystem::~GameFileSystem() = default;

bool GameFileSystem::findUserFolder(const char16_t* productFolder) {
  auto& s = platform::sys();
  rootFolder_.clear();
  userFolder_.clear();
  char16_t exe[kPathSize];
  s.getModuleFileName(exe, kPathSize);
  char16_t folder[kPathSize];
  splitPath(exe, folder, kPathSize, nullptr, 0, nullptr, 0);
  rootFolder_ = folder;

  if (isWin9x) {
    userFolder_ = rootFolder_ + u"player/";
    s.createDirectory(userFolder_.c_str());
    return true;
  }

  platform::ModuleHandle shell = s.loadLibrary(u"shell32.dll");
  if (!shell) return false;
  auto getFolder = reinterpret_cast<platform::SHGetFolderPathWFn>(s.getProcAddress(shell, "SHGetFolderPathW"));
  if (!getFolder) {
    s.freeLibrary(shell);
    return false;
  }
  char16_t personal[kPathSize] = {};
  std::u16string base;
  if (getFolder(nullptr, platform::CSIDL_PERSONAL, nullptr, 0, personal) != platform::S_OK) {
    ui::showErrorBox(u"Error - failed to determine user's personal folder for save games, etc");
    base = rootFolder_;
    while (!base.empty() && (base.back() == u'/' || base.back() == u'\\')) base.pop_back();
  } else {
    base = personal;
  }
  userFolder_ = base + u"/" + (productFolder ? productFolder : u"") + u"/";

  auto createDir = reinterpret_cast<platform::SHCreateDirectoryFn>(s.getProcAddress(shell, "SHCreateDirectory"));
  if (createDir) {
    createDir(nullptr, userFolder_.c_str());
  } else {
    gLog().debugPrint(u"warning - can't find SHCreateDirectory.  Falling back to CreateDirectory");
    s.createDirectory(userFolder_.c_str());
  }
  s.freeLibrary(shell);
  return true;
}

bool GameFileSystem::openArchives() {
  static constexpr uint32_t order[] = {
      kVisualsArchive,        kAudiblesArchive,    kParticlesArchive, kDungeonArchive, kMeshArchive,
      kShadersArchive,        kSoundsArchive,      kMusicArchive,     kTexturesEntityArchive,
      kTexturesEnvArchive,    kMaterialsArchive,   kAudioArchive,     kDatabaseArchive,
      kHelpArchive,           kScriptsArchive};
  for (uint32_t slot : order) {
    if (!archives_[slot].openArchive(rootFolder_.c_str(), kArchiveKinds[slot].archiveName)) return false;
  }
  return true;
}

void GameFileSystem::closeArchives() {
  for (Archive& a : archives_) a.closeArchive();
}

FileStream* GameFileSystem::createUserTextFile(const char16_t* name) {
  // Before the user folder is known the name alone would land in whatever
  // folder the program was started from.
  if (userFolder_.empty()) return nullptr;
  char16_t path[kPathSize];
  formatString(path, kPathSize, u"%s%s.txt", userFolder_.c_str(), name ? name : u"");
  std::FILE* f = openFile(path, "wt");
  if (!f) return nullptr;
  auto* stream = new FileStream();
  stream->initLooseFileStream(f, true);
  stream->setFileStreamPath(path);
  addOpenStream(stream);
  return stream;
}

void GameFileSystem::addOpenStream(FileStream* stream) {
  if (stream) openStreams_.push_back(stream);
}

void GameFileSystem::removeOpenStream(FileStream* stream) {
  auto at = std::find(openStreams_.begin(), openStreams_.end(), stream);
  if (at != openStreams_.end()) openStreams_.erase(at);
}

GameFileSystem& gGameFileSystem() {
  static GameFileSystem fileSystem;
  return fileSystem;
}

}  // namespace core

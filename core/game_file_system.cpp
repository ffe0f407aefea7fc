#include "core/game_file_system.h"

#include "core/log.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "ui/error_box.h"

namespace core {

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

bool GameFileSystem::openArchives() { return true; }  // the archives land with the archive reader

void GameFileSystem::closeArchives() {}

GameFileSystem& gGameFileSystem() {
  static GameFileSystem fileSystem;
  return fileSystem;
}

}  // namespace core

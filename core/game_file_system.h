#pragma once
// The game file system: the root (game) folder, the user folder and the data
// archives. Folder texts end with their separator.
#include <string>

namespace core {

class GameFileSystem {
 public:
  GameFileSystem();
  virtual ~GameFileSystem();

  bool findUserFolder(const char16_t* productFolder);
  virtual bool openArchives();
  virtual void closeArchives();

  const std::u16string& rootFolder() const { return rootFolder_; }
  const std::u16string& userFolder() const { return userFolder_; }

 protected:
  std::u16string rootFolder_;
  std::u16string userFolder_;
};

GameFileSystem& gGameFileSystem();

}  // namespace core

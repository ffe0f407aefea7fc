#pragma once
// The game file system: the root (game) folder, the user folder and the data
// archives. Folder texts end with their separator.
#include <cstdint>
#include <string>
#include <vector>

#include "core/archive.h"

namespace core {

class FileStream;

// Archive slots; slot 0 is never opened.
enum ArchiveSlot : uint32_t {
  kVisualsArchive = 1,
  kAudiblesArchive = 2,
  kMeshArchive = 3,
  kShadersArchive = 4,
  kSoundsArchive = 5,
  kMusicArchive = 6,
  kTexturesEntityArchive = 7,
  kTexturesEnvArchive = 8,
  kMaterialsArchive = 9,
  kAudioArchive = 10,
  kDatabaseArchive = 11,
  kParticlesArchive = 12,
  kDungeonArchive = 13,
  kHelpArchive = 14,
  kScriptsArchive = 15,
  kArchiveSlots = 16,
};

struct ArchiveKind {
  const char16_t* archiveName;  // in the root folder
  const char16_t* looseFolder;  // below the root folder
};
// By slot; slot 0 has neither.
extern const ArchiveKind kArchiveKinds[kArchiveSlots];

class GameFileSystem {
 public:
  GameFileSystem();
  virtual ~GameFileSystem();
  GameFileSystem(const GameFileSystem&) = delete;
  GameFileSystem& operator=(const GameFileSystem&) = delete;

  bool findUserFolder(const char16_t* productFolder);
  // The fifteen archives from the root folder; false at the first that must
  // exist and cannot be read.
  virtual bool openArchives();
  virtual void closeArchives();

  // "%s%s.txt" of user folder and name, created for writing in text mode;
  // null when it cannot be created. Used by the log.
  FileStream* createUserTextFile(const char16_t* name);

  // Bookkeeping of the open streams; a stream leaves when it is closed.
  void addOpenStream(FileStream* stream);
  void removeOpenStream(FileStream* stream);
  size_t openStreamCount() const { return openStreams_.size(); }

  Archive& archive(uint32_t slot) { return archives_[slot]; }
  const Archive& archive(uint32_t slot) const { return archives_[slot]; }

  // The installation's support address, named in the missing-archive message.
  void setSupportAddress(const std::u16string& address) { supportAddress_ = address; }
  const std::u16string& supportAddress() const { return supportAddress_; }

  const std::u16string& rootFolder() const { return rootFolder_; }
  const std::u16string& userFolder() const { return userFolder_; }

 protected:
  std::u16string rootFolder_;
  std::u16string userFolder_;
  std::vector<FileStream*> openStreams_;
  Archive archives_[kArchiveSlots];
  std::u16string supportAddress_;
};

GameFileSystem& gGameFileSystem();

}  // namespace core

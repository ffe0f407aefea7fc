#pragma once
// The game file system: the root (game) folder with the data folders and
// archives, and the user folder with the user's configuration, the log, save
// games and screenshots. Folder texts end with their separator; paths are
// joined with "/". Every stream it opens joins its list of open streams and
// leaves it when closed.
//
// Loose files are found without regard to letter case, and a name given by a
// caller (often read from data) must be a plain relative name: it never
// reaches outside the folder it is joined to.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/archive.h"
#include "core/block_pool.h"
#include "core/folder_cache.h"
#include "core/ptr_array.h"
#include "core/text_helpers.h"
#include "platform/mmio/mmio_types.h"

namespace core {

class FileStream;
class TextStream;
class FileSystem;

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

inline constexpr char16_t kSavedGameExtension[] = u".velmorrow";
// Longest character name a save file is named after.
inline constexpr size_t kMaxCharacterNameLength = 64;

// A character name that may become a save file's name (and part of a console
// line): not empty, at most kMaxCharacterNameLength units, no path
// separators, drive or wildcard characters, no control characters, no "..",
// no leading dot, and none of the reserved device names.
bool isAcceptableCharacterName(const char16_t* name);
// The text a refused name is reported with.
std::u16string characterNameRefusal(const char16_t* name);

// Where a data file's bytes are, for loaders that read through other
// libraries. Taken from the file system's pool and given back when done.
inline constexpr int32_t kDataFileArchive = 0;
inline constexpr int32_t kDataFileLoose = 1;
inline constexpr int32_t kDataFileMissing = -1;

struct DataFileRef {
  uint8_t stamp[6] = {};  // {hour, minute, second, month, day, year - 1900} of the last write (UTC)
  int32_t source = kDataFileMissing;
  char16_t fullPath[kPathSize] = {};  // loose files: the real path, in the letter case found on disk
  char16_t name[kPathSize] = {};      // the name looked up
  std::FILE* archiveFile = nullptr;   // archive entries: the archive's open file and the entry's place
  uint32_t dataOffset = 0;
  uint32_t dataSize = 0;
  FileSystem* owner = nullptr;

  // Archive entries: a new buffer with the entry's bytes; null for loose and
  // missing files, whose loaders open fullPath themselves.
  uint8_t* readDataFileBytes(uint32_t* size) const;
  void freeDataFileBytes(uint8_t* buffer) const;
  uint32_t dataFileSize() const;
  // Loose files: fullPath as a native narrow path in one shared buffer (the
  // next call overwrites it); null otherwise or when it does not fit.
  const char* dataFileNarrowPath() const;
  void releaseDataFileRef();
};

// The two folders, the open-stream list and the lookup-record pool.
class FileSystem {
 public:
  FileSystem();
  virtual ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  virtual bool initFileSystem();
  // Frees both folder texts and the stream list's storage.
  virtual void shutdownFileSystem();
  // "config/<name>" of the root folder for reading in text mode; null without a message.
  virtual FileStream* openConfigFile(const char16_t* name);
  virtual FileStream* openConsoleFile(const char16_t* name);

  void addOpenStream(FileStream* stream);
  void removeOpenStream(FileStream* stream);
  uint32_t openStreamCount() const { return openStreams_.count; }

  DataFileRef* takeDataFileRef();
  void giveDataFileRef(DataFileRef* ref);
  uint32_t dataFileRefsOut() const { return blockPoolRecordsOut(dataFileRefs_); }

  const std::u16string& rootFolder() const { return rootFolder_; }
  const std::u16string& userFolder() const { return userFolder_; }
  FolderCache& folderCache() { return folderCache_; }

 protected:
  // base + relative, found without regard to case (reading) or with its
  // existing spelling when there is one (writing). Null for a name that is
  // not a plain relative one, a missing file and anything but a regular file.
  std::FILE* openBelow(const std::u16string& base, const std::u16string& relative, const char* mode,
                       std::u16string* realPath = nullptr);
  bool probeBelow(const std::u16string& base, const std::u16string& relative, std::u16string* realPath,
                  int64_t* modified, uint64_t* size);
  // A loose stream over base + relative, with its path set and listed.
  FileStream* openLooseStream(const std::u16string& base, const std::u16string& relative, const char* mode,
                              bool tokenized);
  // Writes to a temporary file beside base + relative; closing the stream
  // puts it in place of the old file only when every write succeeded.
  FileStream* createReplacingStream(const std::u16string& base, const std::u16string& relative, const char* mode);

  std::u16string rootFolder_;
  std::u16string userFolder_;
  PtrArray<FileStream> openStreams_{16};
  BlockPool<DataFileRef> dataFileRefs_{500};
  FolderCache folderCache_;
};

class GameFileSystem : public FileSystem {
 public:
  GameFileSystem();
  ~GameFileSystem() override;

  bool findUserFolder(const char16_t* productFolder);

  bool initFileSystem() override { return openArchives(); }
  void shutdownFileSystem() override { closeArchives(); }
  FileStream* openConfigFile(const char16_t* name) override { return openGameConfigFile(name); }
  FileStream* openConsoleFile(const char16_t* name) override { return openGameConsoleFile(name); }

  // The fifteen archives from the root folder in their fixed order; false at
  // the first that must exist and cannot be read.
  bool openArchives();
  // Closes every archive, empties the lookup-record pool, then the base shutdown.
  void closeArchives();
  // The config folder's file; a missing one is reported.
  FileStream* openGameConfigFile(const char16_t* name);
  FileStream* openGameConsoleFile(const char16_t* name);

  // Data files by kind: the loose file unless ArchiveOnly is set, else the
  // kind's archive entry; a missing file is reported with its loose path.
  FileStream* openMaterialFile(const char16_t* name);
  FileStream* openAudioFile(const char16_t* name);
  FileStream* openParticleFile(const char16_t* name);
  TextStream* openDatabaseFile(const char16_t* name);
  TextStream* openDungeonFile(const char16_t* name);
  TextStream* openHelpFile(const char16_t* name);
  TextStream* openScriptFile(const char16_t* name);
  TextStream* openAudibleFile(const char16_t* name);
  // Falls back to "debugsphere.vis" without a message; null when that is missing too.
  FileStream* openVisualFile(const char16_t* name);
  // Tokenized gives a TextStream. Writing goes to the loose file only.
  FileStream* openMeshFile(const char16_t* name, bool write, bool text, bool tokenized);

  // The sound layer's WAV stream, made and opened on a full path by the
  // factory the sound layer installs; null without one or when it cannot open.
  using WavStreamFactory = FileStream* (*)(const char16_t* path);
  static void setWavStreamFactory(WavStreamFactory factory);
  FileStream* openWavStream(const char16_t* path);
  FileStream* openWavStreamNarrow(const char* path);

  // User-folder files; no messages, null or false on failure.
  FileStream* createUserTextFile(const char16_t* name);  // "<name>.txt", used by the log
  FileStream* openUserFile(const char16_t* name);
  FileStream* openUserFileAlt(const char16_t* name) { return openUserFile(name); }
  // Replaces the file once the stream is closed after successful writes.
  FileStream* createUserFile(const char16_t* name);
  // A full path inside the root or the user folder, for reading in text mode.
  FileStream* openTextFile(const char16_t* path);
  FileStream* openTextFileNarrow(const char* path);
  bool userFileExists(const char16_t* name);

  // Save games ("<name>.velmorrow" in the user folder). A character name that
  // is not acceptable is refused with a message.
  uint32_t countSavedGames();
  // Appends a heap copy (new[]) of every save file's name as found; the caller owns them.
  void listSavedGames(PtrArray<char16_t>& names);
  bool savedGameExists(const char16_t* name);
  // Written to a temporary file; closing the stream flushes it and renames it
  // over the save, so a failed save leaves the old one as it was.
  FileStream* createSavedGame(const char16_t* name);
  // The name with or without the save extension (in any letter case).
  FileStream* openSavedGame(const char16_t* name);
  // "screenshot<n>.<extension>" for the first n whose file does not exist.
  bool makeScreenshotName(char16_t* out, size_t size, const char16_t* extension);

  // Lookups for loaders that read through other libraries; the record comes
  // back in every case, with source kDataFileMissing when not found.
  DataFileRef* findTextureFile(const char16_t* name, bool environment);
  DataFileRef* findEntityTextureFileNarrow(const char* name);
  DataFileRef* findMeshFile(const char16_t* name);
  DataFileRef* findShaderFile(const char16_t* name);
  DataFileRef* findSoundFile(const char16_t* name);
  DataFileRef* findMusicFile(const char16_t* name);
  bool fileTimeStamp(const std::u16string& root, const char16_t* folder, const char16_t* name, uint8_t stamp[6]);
  // The loose path of a texture. Deleting the file is refused (false).
  bool textureFilePath(char16_t* out, size_t size, const char16_t* name, bool deleteFile, bool environment);

  Archive& archive(uint32_t slot) { return archives_[slot]; }
  const Archive& archive(uint32_t slot) const { return archives_[slot]; }

  // The installation's support address, named in the missing-archive message.
  void setSupportAddress(const std::u16string& address) { supportAddress_ = address; }
  const std::u16string& supportAddress() const { return supportAddress_; }

 private:
  std::u16string loosePath(uint32_t slot, const char16_t* name) const;
  FileStream* openDataStream(uint32_t slot, const char16_t* name, const char* looseMode, bool tokenized);
  FileStream* openKindFile(uint32_t slot, const char16_t* name, bool tokenized, const char16_t* errorFormat);
  DataFileRef* findDataFile(uint32_t slot, const char16_t* name);
  std::u16string savedGameFile(const char16_t* name) const;

  Archive archives_[kArchiveSlots];
  std::u16string supportAddress_;
};

GameFileSystem& gGameFileSystem();

// The multimedia layer's I/O procedure over a FileStream, which the caller
// puts in info[0] before opening: reads and seeks go to the stream and keep
// diskOffset; close forgets the stream; every other message answers 0.
intptr_t wavFileIoProc(platform::MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2);
inline void attachWavFileStream(platform::MmioInfo& info, FileStream* stream) {
  info.info[0] = reinterpret_cast<uintptr_t>(stream);
}

}  // namespace core

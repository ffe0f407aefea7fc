/*
 * Finds, opens and creates the game's files in the game folder, the user folder and the archives.
 * A data request names an archive slot and a file; a loose file in the slot's folder wins unless
 * the archive-only setting is on, and the slot's archive is searched next. Lookups on disk go
 * through openBelow, probeBelow or createReplacingStream, which check the relative name before
 * touching a folder and share one folder cache. Callers get either a stream, entered in
 * openStreams_, or a pooled DataFileRef. findUserFolder has to run first, since it sets the two
 * folder paths on which openArchives and the rest depend.
 */
#include "core/game_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "core/text_stream.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"

namespace core {

// Indexed by slot number, so the rows must stay in the order of the slot constants. Row 0 has null
// names that must not reach string concatenation, which is why openDataStream turns slot 0 away.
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

namespace {

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Keeps the trailing separator: "a/b.txt" gives "a/", and a path without a separator gives an
// empty string.
std::u16string parentFolder(const std::u16string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isSeparator(path[i - 1])) return path.substr(0, i);
  }
  return {};
}

// Goes by the first letter alone, so "wt" and "ab" count as writing, while a null mode counts as
// reading.
bool isWriteMode(const char* mode) { return mode && (mode[0] == 'w' || mode[0] == 'a'); }
bool isTextMode(const char* mode) { return mode && std::strchr(mode, 't') != nullptr; }

// A regular file only: a folder opens for reading on Linux but reads nothing.
std::FILE* openRegularFile(const std::u16string& path, const char* mode) {
  std::FILE* f = openFile(path.c_str(), mode);
  if (!f) return nullptr;
  struct stat st {};
  // Testing the open descriptor rather than the path means that the file examined is the one that
  // will be read.
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// Opens the file instead of calling stat on its path, so that success also shows it can be read.
// The outputs are written only on success, and either may be null.
bool statReadable(const std::u16string& path, int64_t* modified, uint64_t* size) {
  const int fd = ::open(nativeFilePath(path.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return false;
  if (modified) *modified = static_cast<int64_t>(st.st_mtime);
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// The order is hour, minute, second, month from 1, day, year, all in UTC so that the time zone
// does not change a stamp. For example, 14:07:09 on 5 March 2024 gives 14, 7, 9, 3, 5, 124.
void stampFromTime(int64_t seconds, uint8_t stamp[6]) {
  const time_t t = static_cast<time_t>(seconds);
  tm utc{};
  gmtime_r(&t, &utc);
  stamp[0] = static_cast<uint8_t>(utc.tm_hour);
  stamp[1] = static_cast<uint8_t>(utc.tm_min);
  stamp[2] = static_cast<uint8_t>(utc.tm_sec);
  stamp[3] = static_cast<uint8_t>(utc.tm_mon + 1);
  stamp[4] = static_cast<uint8_t>(utc.tm_mday);
  stamp[5] = static_cast<uint8_t>(utc.tm_year);  // years since 1900, kept in a byte
}

// The length test comes first because the subtraction would wrap for a text shorter than the tail.
// A text equal to the tail matches too, so callers that need something before it check the length
// themselves.
bool endsWithNoCase(const std::u16string& text, const char16_t* tail) {
  const size_t n = textLength(tail);
  return text.size() >= n && equalNoCase(text.c_str() + (text.size() - n), tail);
}

// Asked again at each lookup instead of being remembered.
bool archiveOnly() { return gConfig().getConfigInt(cfg::kArchiveOnly) != 0; }

// A stream whose writes go to a temporary file beside the target; closing it
// flushes the file to disk and renames it over the target, or, after any
// failed write, removes it and leaves the target as it was.
class ReplacingFileStream : public FileStream {
 public:
  ReplacingFileStream(FolderCache& cache, std::u16string temporary, std::u16string target)
      : cache_(cache), temporary_(std::move(temporary)), target_(std::move(target)) {}
  // After a normal close file is already null, so this branch runs only for a stream dropped
  // midway.
  ~ReplacingFileStream() override {
    if (file) {  // deleted without being closed: nothing replaces the target
      std::fclose(file);
      file = nullptr;
      removeFile(temporary_.c_str());
    }
  }

  // False when the target could not be replaced.
  bool closeFileStream() override {
    // In the steps below ok stands on the right of each &&, so every call is made even after an
    // earlier failure and the file is closed in any case. The order matters: fflush hands the
    // buffered text to the system, fsync puts it on the disk, and only then may the rename expose
    // it under the target's name.
    bool ok = file != nullptr && !fileStreamWriteFailed();
    if (file) {
      ok = std::fflush(file) == 0 && ok;
      ok = std::ferror(file) == 0 && ok;
      ok = ::fsync(fileno(file)) == 0 && ok;
      ok = std::fclose(file) == 0 && ok;
      file = nullptr;
    }
    if (ok) ok = renameFile(temporary_.c_str(), target_.c_str());
    // A failed rename clears ok as well, so the temporary file is removed then too.
    if (!ok) removeFile(temporary_.c_str());
    // The cached listing may lack the new target or still hold the temporary file, so it is
    // dropped whether or not the replacement worked.
    cache_.forgetFolder(parentFolder(target_));
    // This has to come last: cache_ and the two paths are gone afterwards, and only the local ok
    // can still be used.
    FileStream::closeFileStream();  // deletes the stream
    return ok;
  }

 private:
  FolderCache& cache_;
  std::u16string temporary_;
  std::u16string target_;
};

// Shared by all GameFileSystem objects. While it is null, openWavStream returns null.
GameFileSystem::WavStreamFactory wavStreamFactory = nullptr;

// Names that Windows keeps for devices. They are compared without regard to case, and only with
// the part of a name before its first dot.
constexpr const char16_t* kReservedNames[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
                                              u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
                                              u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};

// The text is passed as an argument and not as the format, so a percent sign in the name is shown
// as it is.
void refuseCharacterName(const char16_t* name) { core::showErrorBox(u"%s", characterNameRefusal(name).c_str()); }

}  // namespace

std::u16string characterNameRefusal(const char16_t* name) {
  // Shown with its control characters made visible and cut to a readable length.
  char16_t shown[81];
  size_t n = 0;
  // A null name is shown as an empty one. Stopping at 80 characters leaves the last of the 81
  // places for the terminator.
  for (const char16_t* p = name ? name : u""; *p && n < 80; ++p) shown[n++] = (*p < 0x20 || *p == 0x7F) ? u'?' : *p;
  shown[n] = 0;
  char16_t text[512];
  // In this formatter %ld takes a 32-bit value, hence the cast of the length limit.
  formatString(
      text, 512,
      u"Error - the name <%s> cannot be used for a save game.\nA character name must have 1 to %ld characters, "
      u"must not begin with a dot or be a device name, and must not hold \"..\", control characters or any of "
      u"/ \\ : * ? \" < > |",
      shown, static_cast<int32_t>(kMaxCharacterNameLength));
  return text;
}

// The name becomes part of a file name in the user folder, so it must not be able to leave that
// folder or name a device. "Bob" passes; ".bob", "a..b", "a/b" and "con.old" do not.
bool isAcceptableCharacterName(const char16_t* name) {
  if (!name || !*name || name[0] == u'.') return false;
  const size_t n = textLength(name);
  if (n > kMaxCharacterNameLength) return false;
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = name[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) return false;
    // At the last character name[i + 1] is the terminator, so looking ahead stays inside the text.
    if (c == u'.' && name[i + 1] == u'.') return false;
  }
  // Device names stay reserved with any extension.
  std::u16string stem(name);
  // Without a dot, find returns npos and substr keeps the whole name. Trailing spaces are then
  // dropped, so "nul .x" is cut to "nul " and then to "nul", which is refused.
  stem = stem.substr(0, stem.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.pop_back();
  for (const char16_t* reserved : kReservedNames) {
    if (equalNoCase(stem.c_str(), reserved)) return false;
  }
  return true;
}

// --- DataFileRef ---

uint8_t* DataFileRef::readDataFileBytes(uint32_t* size) const {
  // Gives bytes for archive entries only; a loose or missing file gives null. The size is zeroed
  // first so that each failure leaves it at 0.
  if (size) *size = 0;
  if (source != kDataFileArchive || !archiveFile) return nullptr;
  // An empty entry still gets a one-byte buffer, so null always means failure and never an empty
  // file.
  auto* bytes = new uint8_t[dataSize ? dataSize : 1];
  FileStream entry;
  entry.initArchiveFileStream(archiveFile, dataOffset, dataSize);
  if (dataSize && !entry.readFileStreamBlock(bytes, dataSize)) {
    delete[] bytes;
    return nullptr;
  }
  if (size) *size = dataSize;
  return bytes;
}

void DataFileRef::freeDataFileBytes(uint8_t* buffer) const {
  // Uses the same source test as readDataFileBytes, so the buffer has to be freed before this
  // reference is released and reused for another file.
  if (source == kDataFileArchive) delete[] buffer;
}

// An archive entry's size is already in the record, while a loose file is opened on each call and
// so gives its present size. A result of 0 can mean an empty file, a missing one or one that
// cannot be opened.
uint32_t DataFileRef::dataFileSize() const {
  if (source == kDataFileMissing) return 0;
  if (source == kDataFileArchive) return dataSize;
  std::FILE* f = openFile(fullPath, "rb");
  if (!f) return 0;
  struct stat st {};
  const bool ok = fstat(fileno(f), &st) == 0;
  std::fclose(f);
  return ok ? static_cast<uint32_t>(st.st_size) : 0;
}

// One static buffer serves all references, so the result must be used or copied before the next
// call. Only loose files have such a path.
const char* DataFileRef::dataFileNarrowPath() const {
  static char narrow[kPathSize];
  if (source != kDataFileLoose) return nullptr;
  const std::string native = nativeFilePath(fullPath);
  if (native.size() >= sizeof narrow) return nullptr;  // cut, it would name another file
  std::memcpy(narrow, native.c_str(), native.size() + 1);
  return narrow;
}

// Hands the record back to the pool it came from, after which the caller must not use it. A record
// without an owner is left alone.
void DataFileRef::releaseDataFileRef() {
  if (owner) owner->giveDataFileRef(this);
}

// --- FileSystem ---

FileSystem::FileSystem() = default;
FileSystem::~FileSystem() = default;

bool FileSystem::initFileSystem() { return true; }

// Once userFolder_ is empty, the methods for user files and saved games refuse to work until
// findUserFolder has run again.
void FileSystem::shutdownFileSystem() {
  rootFolder_.clear();
  rootFolder_.shrink_to_fit();
  userFolder_.clear();
  userFolder_.shrink_to_fit();
  freeArrayStorage(openStreams_);
  folderCache_.clear();
}

FileStream* FileSystem::openConfigFile(const char16_t* name) {
  if (!name) return nullptr;
  return openLooseStream(rootFolder_, std::u16string(u"config/") + name, "rt", false);
}

// Console files share the config folder. The qualified call keeps to this class's version even if
// a derived class has its own.
FileStream* FileSystem::openConsoleFile(const char16_t* name) { return FileSystem::openConfigFile(name); }

void FileSystem::addOpenStream(FileStream* stream) {
  if (stream) appendToPtrArray(openStreams_, stream);
}

// Returns right after the removal, so the loop never continues over an array it has just changed.
// A stream that is not in the list is ignored.
void FileSystem::removeOpenStream(FileStream* stream) {
  for (uint32_t i = 0; i < openStreams_.count; ++i) {
    if (openStreams_.items[i] == stream) {
      removePtrArrayAt(openStreams_, i);
      return;
    }
  }
}

// The record is reset as it leaves the pool, so nothing remains from its last use. findDataFile
// relies on this when it returns an untouched record for a file it did not find.
DataFileRef* FileSystem::takeDataFileRef() {
  return takeBlockPoolRecord(dataFileRefs_, [this](DataFileRef& r) {
    r = DataFileRef{};
    r.owner = this;
  });
}

void FileSystem::giveDataFileRef(DataFileRef* ref) {
  if (ref) giveBlockPoolRecord(dataFileRefs_, ref);
}

// Opens a file under base, forgiving differences in case. Null means an unsafe name or a failed
// open, and realPath is then empty; otherwise it receives the spelling that was really opened.
std::FILE* FileSystem::openBelow(const std::u16string& base, const std::u16string& relative, const char* mode,
                                 std::u16string* realPath) {
  if (realPath) realPath->clear();
  if (!mode || !isSafeRelativeName(relative.c_str())) return nullptr;
  std::u16string path;
  if (isWriteMode(mode)) {
    // An existing file keeps its spelling, so that it is replaced rather
    // than joined by a second file differing only in case.
    if (!folderCache_.resolve(base, relative.c_str(), true, path)) return nullptr;
    std::FILE* f = openFile(path.c_str(), mode);
    if (!f) return nullptr;
    // The open may have created the file, so a cached listing of its folder could lack it.
    folderCache_.forgetFolder(parentFolder(path));
    if (realPath) *realPath = path;
    return f;
  }
  // The spelling as given is tried first, which needs no look at the folder listing.
  path = base + relative;
  std::FILE* f = openRegularFile(path, mode);
  if (!f) {
    std::u16string real;
    // A request for "config/Keys.txt" can find "config/keys.txt" here. When the resolved path
    // equals the one just tried, a second open would only fail again.
    if (folderCache_.resolve(base, relative.c_str(), false, real) && real != path) {
      f = openRegularFile(real, mode);
      path = real;
    }
  }
  if (f && realPath) *realPath = path;
  return f;
}

// Searches in the same order as the reading side of openBelow, but leaves nothing open. The
// outputs are optional and describe the file under the spelling that was found.
bool FileSystem::probeBelow(const std::u16string& base, const std::u16string& relative, std::u16string* realPath,
                            int64_t* modified, uint64_t* size) {
  if (!isSafeRelativeName(relative.c_str())) return false;
  std::u16string path = base + relative;
  if (!statReadable(path, modified, size)) {
    std::u16string real;
    if (!folderCache_.resolve(base, relative.c_str(), false, real) || real == path) return false;
    if (!statReadable(real, modified, size)) return false;
    path = real;
  }
  if (realPath) *realPath = path;
  return true;
}

// The caller's tokenized flag decides the stream's real type, and the stream's path is the
// spelling found on disk, not the one asked for.
FileStream* FileSystem::openLooseStream(const std::u16string& base, const std::u16string& relative, const char* mode,
                                        bool tokenized) {
  std::u16string real;
  std::FILE* f = openBelow(base, relative, mode, &real);
  if (!f) return nullptr;
  FileStream* stream = tokenized ? new TextStream() : new FileStream();
  stream->initLooseFileStream(f, isTextMode(mode));
  stream->setFileStreamPath(real.c_str());
  addOpenStream(stream);
  return stream;
}

// Starts a file that takes the target's place only when the stream is closed without error; until
// then the old content stays readable.
FileStream* FileSystem::createReplacingStream(const std::u16string& base, const std::u16string& relative,
                                              const char* mode) {
  if (!isSafeRelativeName(relative.c_str())) return nullptr;
  std::u16string target;
  if (!folderCache_.resolve(base, relative.c_str(), true, target)) return nullptr;
  // "x.txt" is written as "x.txt.tmp" in the same folder, since a rename can replace a file in one
  // step only within one file system. The name depends on the target alone, so a target may have
  // just one such stream open at a time.
  std::u16string temporary = target + u".tmp";
  std::FILE* f = openFile(temporary.c_str(), mode);
  if (!f) return nullptr;
  auto* stream = new ReplacingFileStream(folderCache_, temporary, target);
  stream->initLooseFileStream(f, isTextMode(mode));
  // The stream reports the target as its path, although its writes go to the temporary file.
  stream->setFileStreamPath(target.c_str());
  addOpenStream(stream);
  return stream;
}

// --- GameFileSystem ---

GameFileSystem::GameFileSystem() = default;
GameFileSystem::~GameFileSystem() = default;

// Sets both folder paths, each ending in a separator because later code appends names directly.
// True means that the user folder's path is known, not that creating the folder succeeded. On
// false the root folder is set and the user folder stays empty.
bool GameFileSystem::findUserFolder(const char16_t* productFolder) {
  auto& s = platform::sys();
  rootFolder_.clear();
  userFolder_.clear();
  // Listings cached for the former folders must not answer for the new ones.
  folderCache_.clear();
  char16_t exe[kPathSize];
  s.getModuleFileName(exe, kPathSize);
  char16_t folder[kPathSize];
  splitPath(exe, folder, kPathSize, nullptr, 0, nullptr, 0);
  rootFolder_ = folder;

  // Here the user's files live beside the program, and no shell library is needed.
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
  // Failure here is reported but not fatal: the game folder serves as the base. Its trailing
  // separators are removed because the join below adds its own, so "/games/x/" does not become
  // "/games/x//".
  if (getFolder(nullptr, platform::CSIDL_PERSONAL, nullptr, 0, personal) != platform::S_OK) {
    core::showErrorBox(u"Error - failed to determine user's personal folder for save games, etc");
    base = rootFolder_;
    while (!base.empty() && isSeparator(base.back())) base.pop_back();
  } else {
    base = personal;
  }
  userFolder_ = base + u"/" + (productFolder ? productFolder : u"") + u"/";

  auto createDir = reinterpret_cast<platform::SHCreateDirectoryFn>(s.getProcAddress(shell, "SHCreateDirectory"));
  // SHCreateDirectory also makes missing parent folders, while CreateDirectory makes only the last
  // one, so it is just the fallback.
  if (createDir) {
    createDir(nullptr, userFolder_.c_str());
  } else {
    gLog().debugPrint(u"warning - can't find SHCreateDirectory.  Falling back to CreateDirectory");
    s.createDirectory(userFolder_.c_str());
  }
  // Both function pointers belong to this library, so it is released only after their last use.
  s.freeLibrary(shell);
  return true;
}

// Stops at the first archive that fails and leaves those before it open; closeArchives goes over
// all slots and so suits a partly opened set too.
bool GameFileSystem::openArchives() {
  static constexpr uint32_t order[] = {kVisualsArchive,        kAudiblesArchive,    kParticlesArchive, kDungeonArchive,
                                       kMeshArchive,           kShadersArchive,     kSoundsArchive,    kMusicArchive,
                                       kTexturesEntityArchive, kTexturesEnvArchive, kMaterialsArchive, kAudioArchive,
                                       kDatabaseArchive,       kHelpArchive,        kScriptsArchive};
  for (uint32_t slot : order) {
    if (!archives_[slot].openArchive(rootFolder_.c_str(), kArchiveKinds[slot].archiveName)) return false;
  }
  return true;
}

void GameFileSystem::closeArchives() {
  for (Archive& a : archives_) a.closeArchive();
  // This ends every DataFileRef still handed out, so callers must have finished with theirs before
  // closeArchives.
  clearBlockPool(dataFileRefs_);
  FileSystem::shutdownFileSystem();
}

// Failure is already shown to the user here, so a caller need only handle the null.
FileStream* GameFileSystem::openGameConfigFile(const char16_t* name) {
  FileStream* stream = FileSystem::openConfigFile(name);
  if (!stream) {
    core::showErrorBox(
        u"Error - Unable to open game config file '%s'\nThis file should be located in the config\\ directory "
        u"inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?",
        name ? name : u"");
  }
  return stream;
}

FileStream* GameFileSystem::openGameConsoleFile(const char16_t* name) {
  FileStream* stream = FileSystem::openConsoleFile(name);
  if (!stream) {
    core::showErrorBox(
        u"Error - Unable to open game console file '%s'\nThis file should be located in the config\\ directory "
        u"inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?",
        name ? name : u"");
  }
  return stream;
}

// Builds the path for messages and stream labels without looking at the disk, so it also describes
// files that come from an archive.
std::u16string GameFileSystem::loosePath(uint32_t slot, const char16_t* name) const {
  return rootFolder_ + kArchiveKinds[slot].looseFolder + u"/" + (name ? name : u"");
}

// Opens a data file from the loose folder or the archive. The mode applies only to the loose file.
// "boom.txt" in the audibles slot is tried as "Audibles/boom.txt" under the root, then looked up
// in the archive as plain "boom.txt".
FileStream* GameFileSystem::openDataStream(uint32_t slot, const char16_t* name, const char* looseMode, bool tokenized) {
  if (!name || slot == 0 || slot >= kArchiveSlots) return nullptr;
  FileStream* stream = nullptr;
  if (!archiveOnly()) {
    const std::u16string relative = std::u16string(kArchiveKinds[slot].looseFolder) + u"/" + name;
    if (std::FILE* f = openBelow(rootFolder_, relative, looseMode)) {
      stream = tokenized ? new TextStream() : new FileStream();
      stream->initLooseFileStream(f, isTextMode(looseMode));
    }
  }
  if (!stream) {
    std::FILE* file = nullptr;
    uint32_t offset = 0, size = 0;
    if (archives_[slot].findArchiveEntry(name, &file, &offset, &size, nullptr)) {
      stream = tokenized ? new TextStream() : new FileStream();
      stream->initArchiveFileStream(file, offset, size);
    }
  }
  if (stream) {
    // Both sources get the same form of path, so a user of the stream sees no difference between a
    // loose file and an archived one.
    stream->setFileStreamPath(loosePath(slot, name).c_str());
    addOpenStream(stream);
  }
  return stream;
}

// The error format must hold exactly one %s, which receives the loose path even when the archive
// was searched as well.
FileStream* GameFileSystem::openKindFile(uint32_t slot, const char16_t* name, bool tokenized,
                                         const char16_t* errorFormat) {
  FileStream* stream = openDataStream(slot, name, "rt", tokenized);
  if (!stream) core::showErrorBox(errorFormat, loosePath(slot, name).c_str());
  return stream;
}

FileStream* GameFileSystem::openMaterialFile(const char16_t* name) {
  return openKindFile(kMaterialsArchive, name, false, u"Error - unable to open material file <%s>");
}

FileStream* GameFileSystem::openAudioFile(const char16_t* name) {
  return openKindFile(kAudioArchive, name, false, u"Error - unable to open audio file <%s>");
}

FileStream* GameFileSystem::openParticleFile(const char16_t* name) {
  return openKindFile(kParticlesArchive, name, false, u"Error - unable to open visual file <%s>");
}

// The cast is valid only because the tokenized argument is true, which makes openDataStream create
// a TextStream. The flag and the return type must change together, here and in the similar methods
// below.
TextStream* GameFileSystem::openDatabaseFile(const char16_t* name) {
  return static_cast<TextStream*>(
      openKindFile(kDatabaseArchive, name, true, u"Error - unable to open database file <%s>"));
}

TextStream* GameFileSystem::openDungeonFile(const char16_t* name) {
  return static_cast<TextStream*>(
      openKindFile(kDungeonArchive, name, true, u"Error - unable to open dungeon file <%s>"));
}

TextStream* GameFileSystem::openHelpFile(const char16_t* name) {
  return static_cast<TextStream*>(openKindFile(kHelpArchive, name, true, u"Error - unable to open Help file <%s>"));
}

TextStream* GameFileSystem::openScriptFile(const char16_t* name) {
  return static_cast<TextStream*>(
      openKindFile(kScriptsArchive, name, true, u"Error - unable to open Script file <%s>"));
}

TextStream* GameFileSystem::openAudibleFile(const char16_t* name) {
  return static_cast<TextStream*>(
      openKindFile(kAudiblesArchive, name, true, u"Error - unable to open Audible file <%s>"));
}

// A missing visual is replaced by the debug sphere without a message. Null comes back only if that
// cannot be opened either.
FileStream* GameFileSystem::openVisualFile(const char16_t* name) {
  if (FileStream* stream = openDataStream(kVisualsArchive, name, "rt", false)) return stream;
  return openDataStream(kVisualsArchive, u"debugsphere.vis", "rt", false);
}

// Both writing modes empty an existing loose file as soon as it is opened.
FileStream* GameFileSystem::openMeshFile(const char16_t* name, bool write, bool text, bool tokenized) {
  const char* mode = write ? (text ? "wt" : "wb") : (text ? "rt" : "rb");
  FileStream* stream = openDataStream(kMeshArchive, name, mode, tokenized);
  if (!stream) core::showErrorBox(u"Error - unable to open mesh file <%s>", loosePath(kMeshArchive, name).c_str());
  return stream;
}

void GameFileSystem::setWavStreamFactory(WavStreamFactory factory) { wavStreamFactory = factory; }

// The path goes to the factory as it stands, without the slot and folder lookup used for the other
// kinds.
FileStream* GameFileSystem::openWavStream(const char16_t* path) {
  if (!path || !wavStreamFactory) return nullptr;
  FileStream* stream = wavStreamFactory(path);
  if (!stream) return nullptr;
  stream->setFileStreamPath(path);
  addOpenStream(stream);
  return stream;
}

FileStream* GameFileSystem::openWavStreamNarrow(const char* path) {
  if (!path) return nullptr;
  return openWavStream(platform::utf8ToUtf16(path).c_str());
}

FileStream* GameFileSystem::createUserTextFile(const char16_t* name) {
  // Before the user folder is known the name alone would land in whatever
  // folder the program was started from.
  if (userFolder_.empty() || !name) return nullptr;
  // The "wt" mode empties an existing file at once, unlike createUserFile, which leaves the old
  // one in place until the close.
  return openLooseStream(userFolder_, std::u16string(name) + u".txt", "wt", false);
}

FileStream* GameFileSystem::openUserFile(const char16_t* name) {
  if (userFolder_.empty() || !name) return nullptr;
  return openLooseStream(userFolder_, name, "rt", false);
}

FileStream* GameFileSystem::createUserFile(const char16_t* name) {
  if (userFolder_.empty() || !name) return nullptr;
  return createReplacingStream(userFolder_, name, "wt");
}

// Takes a full path and opens it only if it lies under the root or the user folder. With a root of
// "/game/", the path "\game\config\a.txt" becomes "/game/config/a.txt" and is opened as
// "config/a.txt" below the root.
FileStream* GameFileSystem::openTextFile(const char16_t* path) {
  if (!path) return nullptr;
  std::u16string wanted(path);
  for (char16_t& c : wanted) {
    if (c == u'\\') c = u'/';
  }
  for (const std::u16string* base : {&rootFolder_, &userFolder_}) {
    std::u16string folder = *base;
    for (char16_t& c : folder) {
      if (c == u'\\') c = u'/';
    }
    // An empty folder would be a prefix of every path, so it is skipped, and a path equal to the
    // folder names no file. The folder's closing separator keeps "/game2/a.txt" from matching
    // "/game/".
    if (folder.empty() || wanted.size() <= folder.size() || wanted.compare(0, folder.size(), folder) != 0) continue;
    return openLooseStream(*base, wanted.substr(folder.size()), "rt", false);
  }
  return nullptr;  // outside both folders
}

FileStream* GameFileSystem::openTextFileNarrow(const char* path) {
  if (!path) return nullptr;
  return openTextFile(platform::utf8ToUtf16(path).c_str());
}

// Tests by opening for reading, so a file that exists but cannot be read counts as absent, and one
// spelled in another case counts as present.
bool GameFileSystem::userFileExists(const char16_t* name) {
  if (userFolder_.empty() || !name) return false;
  std::FILE* f = openBelow(userFolder_, name, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

uint32_t GameFileSystem::countSavedGames() {
  if (userFolder_.empty()) return 0;
  const std::vector<std::u16string>* names = folderCache_.listFolder(userFolder_);
  if (!names) return 0;
  uint32_t count = 0;
  for (const std::u16string& n : *names) {
    // The strict comparison leaves out a file whose whole name is the extension.
    if (n.size() > textLength(kSavedGameExtension) && endsWithNoCase(n, kSavedGameExtension)) ++count;
  }
  return count;
}

// Appends file names with their extension, a form that openSavedGame accepts. Each is a separate
// new[] array that the receiver has to delete[].
void GameFileSystem::listSavedGames(PtrArray<char16_t>& names) {
  if (userFolder_.empty()) return;
  const std::vector<std::u16string>* found = folderCache_.listFolder(userFolder_);
  if (!found) return;
  for (const std::u16string& n : *found) {
    if (n.size() <= textLength(kSavedGameExtension) || !endsWithNoCase(n, kSavedGameExtension)) continue;
    auto* copy = new char16_t[n.size() + 1];
    std::memcpy(copy, n.c_str(), (n.size() + 1) * sizeof(char16_t));
    appendToPtrArray(names, copy);
  }
}

// The name must not be null; the callers establish that through isAcceptableCharacterName.
std::u16string GameFileSystem::savedGameFile(const char16_t* name) const {
  return std::u16string(name) + kSavedGameExtension;
}

// An unacceptable name simply does not exist here, whereas creating or opening one shows an error
// box.
bool GameFileSystem::savedGameExists(const char16_t* name) {
  if (!isAcceptableCharacterName(name)) return false;
  return userFileExists(savedGameFile(name).c_str());
}

FileStream* GameFileSystem::createSavedGame(const char16_t* name) {
  // The name is checked before the folder, so a bad one is reported even when no user folder is
  // known.
  if (!isAcceptableCharacterName(name)) {
    refuseCharacterName(name);
    return nullptr;
  }
  if (userFolder_.empty()) return nullptr;
  return createReplacingStream(userFolder_, savedGameFile(name), "wt");
}

// Takes the name with or without the extension and applies the name rules only to the part before
// it. A null name is treated as empty and so is refused with a message.
FileStream* GameFileSystem::openSavedGame(const char16_t* name) {
  std::u16string file(name ? name : u"");
  const bool withExtension = endsWithNoCase(file, kSavedGameExtension);
  const std::u16string character = withExtension ? file.substr(0, file.size() - textLength(kSavedGameExtension)) : file;
  if (!isAcceptableCharacterName(character.c_str())) {
    refuseCharacterName(name);
    return nullptr;
  }
  if (userFolder_.empty()) return nullptr;
  return openLooseStream(userFolder_, withExtension ? file : savedGameFile(name), "rt", false);
}

// Picks the first free number: with screenshot0 and screenshot1 present it gives screenshot2. It
// creates nothing, so the same name comes back until a file is written under it. On false, out
// holds an empty string if it has room for one.
bool GameFileSystem::makeScreenshotName(char16_t* out, size_t size, const char16_t* extension) {
  if (out && size) out[0] = 0;
  if (!out || size == 0 || userFolder_.empty()) return false;
  // Far more than anyone keeps; the bound only guards against a folder that
  // answers every name.
  for (int32_t n = 0; n < 1000000; ++n) {
    char16_t name[kPathSize];
    formatString(name, kPathSize, u"screenshot%ld.%s", n, extension ? extension : u"");
    // An extension that makes the name unsafe would do so for each number, and userFileExists
    // would report such a name as free, so the search ends here.
    if (!isSafeRelativeName(name)) return false;
    if (userFileExists(name)) continue;
    formatString(out, size, u"%s%s", userFolder_.c_str(), name);
    return true;
  }
  return false;
}

// Always returns a record, found or not, so the caller has to release it in each case and read
// source to learn the outcome.
DataFileRef* GameFileSystem::findDataFile(uint32_t slot, const char16_t* name) {
  DataFileRef* ref = takeDataFileRef();
  if (!name) return ref;
  if (!archiveOnly()) {
    std::u16string real;
    int64_t modified = 0;
    const std::u16string relative = std::u16string(kArchiveKinds[slot].looseFolder) + u"/" + name;
    // A path too long for fullPath would be cut and name another file, so such a loose file is
    // passed over and the archive is tried.
    if (probeBelow(rootFolder_, relative, &real, &modified, nullptr) && real.size() < kPathSize) {
      ref->source = kDataFileLoose;
      copyText(ref->fullPath, kPathSize, real.c_str());
      copyText(ref->name, kPathSize, name);
      stampFromTime(modified, ref->stamp);
      return ref;
    }
  }
  if (archives_[slot].findArchiveEntry(name, &ref->archiveFile, &ref->dataOffset, &ref->dataSize, ref->stamp)) {
    // The source is set only after the lookup has succeeded, because it is what makes the offset
    // and size count.
    ref->source = kDataFileArchive;
    copyText(ref->name, kPathSize, name);
  }
  return ref;
}

DataFileRef* GameFileSystem::findTextureFile(const char16_t* name, bool environment) {
  return findDataFile(environment ? kTexturesEnvArchive : kTexturesEntityArchive, name);
}

DataFileRef* GameFileSystem::findEntityTextureFileNarrow(const char* name) {
  // Null is passed on rather than answered with null, so the caller gets a record to release here
  // too.
  if (!name) return findTextureFile(nullptr, false);
  char16_t wide[kPathSize];
  narrowToWide(wide, name, kPathSize);
  return findTextureFile(wide, false);
}

DataFileRef* GameFileSystem::findMeshFile(const char16_t* name) { return findDataFile(kMeshArchive, name); }
DataFileRef* GameFileSystem::findShaderFile(const char16_t* name) { return findDataFile(kShadersArchive, name); }
DataFileRef* GameFileSystem::findSoundFile(const char16_t* name) { return findDataFile(kSoundsArchive, name); }
DataFileRef* GameFileSystem::findMusicFile(const char16_t* name) { return findDataFile(kMusicArchive, name); }

// Finds the file as probeBelow does, with the folder taken relative to root. On false the stamp is
// left untouched.
bool GameFileSystem::fileTimeStamp(const std::u16string& root, const char16_t* folder, const char16_t* name,
                                   uint8_t stamp[6]) {
  if (!folder || !name || !stamp) return false;
  int64_t modified = 0;
  if (!probeBelow(root, std::u16string(folder) + u"/" + name, nullptr, &modified, nullptr)) return false;
  stampFromTime(modified, stamp);
  return true;
}

// The result answers only the deletion request: false when one was made, true otherwise. The path
// is written in both cases, without testing whether the file exists.
bool GameFileSystem::textureFilePath(char16_t* out, size_t size, const char16_t* name, bool deleteFile,
                                     bool environment) {
  if (out && size) {
    formatString(out, size, u"%s%s/%s", rootFolder_.c_str(), environment ? u"texturesEnv" : u"texturesEntity",
                 name ? name : u"");
  }
  // Deleting a file named by data is not offered.
  return !deleteFile;
}

// Built on the first call and kept until the program ends.
GameFileSystem& gGameFileSystem() {
  static GameFileSystem fileSystem;
  return fileSystem;
}

// Lets the multimedia I/O functions read from a FileStream, whose pointer is expected in info[0].
// Messages without a case here, opening among them, get 0, so the pointer has to be put in place
// by other means.
intptr_t wavFileIoProc(platform::MmioInfo* info, uint32_t message, intptr_t param1, intptr_t param2) {
  if (!info) return 0;
  auto* stream = reinterpret_cast<FileStream*>(info->info[0]);
  switch (message) {
    case platform::MMIOM_READ: {
      if (!stream || !param1) return -1;
      if (param2 <= 0) return 0;
      uint32_t count = 0;
      // The count tells how much arrived, so the offset advances by the bytes really read: asking
      // for 100 with 40 left adds 40. At the end of the data the result is 0.
      stream->readFileStream(reinterpret_cast<void*>(param1), static_cast<uint32_t>(param2), &count);
      info->diskOffset += static_cast<int32_t>(count);
      return static_cast<intptr_t>(count);
    }
    case platform::MMIOM_SEEK: {
      if (!stream) return -1;
      uint32_t at = 0;
      // The message brings the distance first and the origin second, while seekFileStream takes
      // them the other way round. diskOffset changes only after a successful seek.
      if (!stream->seekFileStream(static_cast<int32_t>(param2), static_cast<int32_t>(param1), &at)) return -1;
      info->diskOffset = static_cast<int32_t>(at);
      return static_cast<intptr_t>(at);
    }
    // Only the link is cut; the stream stays open for whoever holds it. A later read or seek then
    // finds no stream and returns -1.
    case platform::MMIOM_CLOSE: info->info[0] = 0; return 0;
    default: return 0;
  }
}

}  // namespace core

/*
 * Opens an archive file, checks its tables against the file's real size and then answers lookups
 * by name with the place and size of the stored bytes. openArchive first closes whatever was open,
 * lets readTables load and check both tables, and only then fills the name map and marks the
 * archive open. findArchiveEntry goes through that map to an entry index and hands out the shared
 * file handle without reading any data. A file that is absent or fails a check leaves the archive
 * closed, and the configuration decides whether that counts as failure.
 */
#include "core/archive.h"

#include <cstring>
#include <vector>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"

namespace core {

namespace {

// Assembles the value byte by byte, so the result does not depend on the machine's byte order or
// on the alignment of the buffer.
uint32_t readU32(const uint8_t* in) {
  return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

bool readAt(std::FILE* file, uint64_t offset, void* out, size_t n) {
  // An empty table is valid, and its vector may have a null data pointer, so nothing is read for
  // it.
  if (n == 0) return true;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, file) == n;
}

}  // namespace

// For example, stampA 0x0E1E0502 unpacks to 14, 30, 5, 2. The low 16 bits of stampB are ignored.
void unpackArchiveStamp(uint32_t stampA, uint32_t stampB, uint8_t stamp[6]) {
  stamp[0] = static_cast<uint8_t>(stampA >> 24);
  stamp[1] = static_cast<uint8_t>(stampA >> 16);
  stamp[2] = static_cast<uint8_t>(stampA >> 8);
  stamp[3] = static_cast<uint8_t>(stampA);
  stamp[4] = static_cast<uint8_t>(stampB >> 24);
  stamp[5] = static_cast<uint8_t>(stampB >> 16);
}

Archive::Archive() = default;

Archive::~Archive() { closeArchive(); }

bool Archive::openArchive(const char16_t* folder, const char16_t* fileName) {
  closeArchive();
  names.exact = 0;
  names.bucketCount = kStringMapBuckets;
  allocateStringMapBuckets(names);

  char16_t path[kPathSize];
  formatString(path, kPathSize, u"%s%s", folder ? folder : u"", fileName ? fileName : u"");
  std::FILE* f = openFile(path, "rb");
  const bool mustExist = gConfig().getConfigInt(cfg::kArchiveMustExist) != 0;
  if (!f) {
    // True here does not mean that the archive can be used; isOpen() still says false and every
    // lookup fails.
    if (!mustExist) return true;
    auto& log = gLog();
    log.selectLog(0);
    log.logWrite(u"Can't find archive file - '%s' '%s'", folder, fileName);
    core::showErrorBox(
        u"Error - missing required file.  Directory '%s'. File '%s'It appears that your game is missing required "
        u"files.  Please re-install or contact technical support at %s",
        folder, fileName, gGameFileSystem().supportAddress().c_str());
    return false;
  }

  file = f;
  // Stays 0 when seeking or telling fails, which readTables then reports as a short header.
  uint64_t fileSize = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    if (end > 0) fileSize = static_cast<uint64_t>(end);
  }
  if (const char16_t* fault = readTables(fileSize)) {
    // A damaged archive counts as a missing one: its kind reads from the loose folder.
    std::fclose(f);
    // The cleanup is written out here because opened is still 0, and closeArchive would return
    // before it reached the file and the tables.
    file = nullptr;
    nameTable.reset();
    entryTable.reset();
    entryCount_ = 0;
    clearStringMap(names, true);
    auto& log = gLog();
    log.selectLog(0);
    log.logWrite(u"Error - damaged archive file - '%s' '%s' (%s)", folder, fileName, fault);
    if (!mustExist) return true;
    core::showErrorBox(
        u"Error - missing required file.  Directory '%s'. File '%s'It appears that your game is missing required "
        u"files.  Please re-install or contact technical support at %s",
        folder, fileName, gGameFileSystem().supportAddress().c_str());
    return false;
  }

  for (uint32_t i = 0; i < entryCount_; ++i) insertIntoStringMap(names, entryName(i), uintptr_t(i));
  // Set last, so lookups are refused until the tables and the name map are complete.
  opened = 1;
  return true;
}

// Every table, name and entry must lie inside the file before anything is
// allocated or indexed by it.
const char16_t* Archive::readTables(uint64_t fileSize) {
  uint8_t header[kArchiveHeaderBytes];
  if (fileSize < kArchiveHeaderBytes || !readAt(file, 0, header, sizeof header)) return u"short header";
  const uint32_t count = readU32(header + 4);
  const uint32_t entryTableOffset = readU32(header + 8);
  const uint32_t entryTableBytes = readU32(header + 12);
  const uint32_t nameTableOffset = readU32(header + 16);
  const uint32_t nameTableChars = readU32(header + 20);

  // Multiplied in 64 bits, since a count of 214,748,365 times 20 would wrap to 4 in 32 bits and
  // match a tiny table. The offset sums below are widened for the same reason.
  if (uint64_t(count) * kArchiveEntryBytes != entryTableBytes) return u"entry table size";
  if (uint64_t(entryTableOffset) + entryTableBytes > fileSize) return u"entry table outside the file";
  if (uint64_t(nameTableOffset) + uint64_t(nameTableChars) * 2 > fileSize) return u"name table outside the file";

  std::vector<uint8_t> bytes(static_cast<size_t>(nameTableChars) * 2);
  if (!readAt(file, nameTableOffset, bytes.data(), bytes.size())) return u"name table unreadable";
  nameTable.reset(new char16_t[nameTableChars + 1]);
  // Index of the last terminator found in the file's own data, or -1 if there is none, which
  // rejects every entry. With the units 'a', 0, 'b' it is 1, so a name starting at 2 is refused;
  // the extra zero appended below does not count.
  int64_t lastZero = -1;
  for (uint32_t i = 0; i < nameTableChars; ++i) {
    nameTable[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (nameTable[i] == 0) lastZero = i;
  }
  nameTable[nameTableChars] = 0;

  bytes.resize(entryTableBytes);
  if (!readAt(file, entryTableOffset, bytes.data(), bytes.size())) return u"entry table unreadable";
  entryTable.reset(new ArchiveEntry[count]);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + size_t(i) * kArchiveEntryBytes;
    ArchiveEntry& entry = entryTable[i];
    entry.nameOffset = readU32(e);
    entry.dataOffset = readU32(e + 4);
    entry.dataSize = readU32(e + 8);
    entry.stampA = readU32(e + 12);
    entry.stampB = readU32(e + 16);
    // A name must end inside the table: some zero unit at or after its start.
    if (int64_t(entry.nameOffset) > lastZero) return u"name outside the name table";
    const uint64_t dataEnd = uint64_t(entry.dataOffset) + entry.dataSize;
    // The end must also fit in 32 bits, so that adding dataOffset and dataSize as plain uint32_t
    // values cannot wrap.
    if (dataEnd > fileSize || dataEnd > 0xFFFFFFFFu) return u"entry data outside the file";
  }
  // Published only after every entry has passed, so a fault part way through leaves the count at
  // zero.
  entryCount_ = count;
  return nullptr;
}

bool Archive::findArchiveEntry(const char16_t* name, std::FILE** outFile, uint32_t* dataOffset, uint32_t* dataSize,
                               uint8_t stamp[6]) const {
  if (outFile) *outFile = nullptr;
  if (dataOffset) *dataOffset = 0;
  if (dataSize) *dataSize = 0;
  if (stamp) std::memset(stamp, 0, 6);
  if (!opened || !name) return false;
  uintptr_t index = 0;
  if (!findInStringMap(names, name, index) || index >= entryCount_) return false;
  const ArchiveEntry& e = entryTable[index];
  // The handle is lent, not given: the caller must not close it, and its file position is shared
  // with all other users.
  if (outFile) *outFile = file;
  if (dataOffset) *dataOffset = e.dataOffset;
  if (dataSize) *dataSize = e.dataSize;
  if (stamp) unpackArchiveStamp(e.stampA, e.stampB, stamp);
  return true;
}

void Archive::closeArchive() {
  // Comes before the check of opened because openArchive sets up the map's buckets even when the
  // file turns out to be missing.
  clearStringMap(names, false);
  if (!opened) return;
  opened = 0;
  if (file) std::fclose(file);
  file = nullptr;
  nameTable.reset();
  entryTable.reset();
  entryCount_ = 0;
}

}  // namespace core

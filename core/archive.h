#pragma once
// A .tmb archive: a 24-byte header, a table of zero-terminated UTF-16 names
// and a table of 20-byte entries pointing at the stored bytes (all values
// little-endian u32, offsets from the start of the file). Names are looked up
// without regard to case; of equal names the first entry wins. The archive's
// file stays open for the whole run and is shared by every stream over it.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/string_hash_map.h"

namespace core {

inline constexpr uint32_t kArchiveHeaderBytes = 24;
inline constexpr uint32_t kArchiveEntryBytes = 20;

struct ArchiveEntry {
  uint32_t nameOffset;  // in UTF-16 units into the name table
  uint32_t dataOffset;
  uint32_t dataSize;
  uint32_t stampA;  // hour, minute, second, month from the high byte down
  uint32_t stampB;  // day, year - 1900 in the two high bytes
};

// {hour, minute, second, month, day, year - 1900}
void unpackArchiveStamp(uint32_t stampA, uint32_t stampB, uint8_t stamp[6]);

class Archive {
 public:
  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Opens "%s%s" of folder and file name. A missing or damaged file leaves
  // the archive unopened; that fails (false, with a report) only when
  // archiveMustExist is set.
  bool openArchive(const char16_t* folder, const char16_t* fileName);
  // Every output is optional and starts at zero.
  bool findArchiveEntry(const char16_t* name, std::FILE** outFile, uint32_t* dataOffset, uint32_t* dataSize,
                        uint8_t stamp[6]) const;
  // Empties the name map; an opened archive closes its file and frees its tables.
  void closeArchive();

  bool isOpen() const { return opened != 0; }
  uint32_t entryCount() const { return entryCount_; }
  const ArchiveEntry& entry(uint32_t index) const { return entryTable[index]; }
  const char16_t* entryName(uint32_t index) const { return nameTable.get() + entryTable[index].nameOffset; }

  uint32_t opened = 0;
  std::FILE* file = nullptr;
  std::unique_ptr<char16_t[]> nameTable;
  std::unique_ptr<ArchiveEntry[]> entryTable;
  StringHashMap names;

 private:
  // Why the tables cannot be used, or null when they can.
  const char16_t* readTables(uint64_t fileSize);

  uint32_t entryCount_ = 0;
};

}  // namespace core

#pragma once
// Writes .tmb archives: a 24-byte header, the entry table (20 bytes an
// entry), the UTF-16 name table and the entries' bytes, all little-endian.
// Every entry gets the same time stamp, so an archive depends only on its
// files' names and contents; only the extent caches (".inf") are stamped a
// minute later, so that the game finds them newer than their meshes.
#include <cstdint>
#include <string>
#include <vector>

namespace tmbpack {

struct Entry {
  std::u16string name;
  std::string bytes;
  int64_t stampOffset = 0;  // seconds after the archive's time
};

// How much later packFolder stamps an entry of that file name: 60 seconds
// for ".inf" (any letter case), else 0.
int64_t stampOffsetFor(const std::string& fileName);

// Used when SOURCE_DATE_EPOCH is not set: 14:30:45 on 15 July 2004, UTC.
inline constexpr int64_t kDefaultEpoch = 1089901845;

// SOURCE_DATE_EPOCH, or the default; false for a value that is not a
// non-negative decimal number.
bool sourceDateEpoch(int64_t* epoch, std::string* error);

// The two stamp words of a time in seconds since 1970 (UTC).
void stampWords(int64_t epoch, uint32_t* stampA, uint32_t* stampB);

// The archive's bytes, entries in the order given (equal names allowed).
bool buildArchive(const std::vector<Entry>& entries, int64_t epoch, std::string* out, std::string* error);

// Writes through a temporary file renamed into place, so a failure never
// leaves a partial archive.
bool writeArchive(const std::string& path, const std::vector<Entry>& entries, int64_t epoch, std::string* error);

// Every regular file directly in the folder, names sorted by their bytes.
bool packFolder(const std::string& folder, const std::string& archive, int64_t epoch, std::string* error);

std::u16string utf8ToUtf16(const std::string& text);

}  // namespace tmbpack

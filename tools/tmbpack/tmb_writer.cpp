/*
 * Lays a folder's files out as one archive image in memory, then puts it on disk. packFolder sorts
 * the names, reads each file into an Entry and passes the list to writeArchive, which lets
 * buildArchive produce all the bytes before it opens a file. buildArchive first sums the sizes,
 * then writes header, entry table, names and data in separate passes, which must walk the entries
 * in the same order for the stored offsets to hold.
 */
#include "tools/tmbpack/tmb_writer.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tmbpack {

namespace {

// Lowest byte first whatever the host's byte order: 0x11223344 goes out as 44 33 22 11.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A byte that starts no sequence, or whose sequence would run past the end of the text, keeps
    // these defaults: one U+FFFD, then on to the next byte.
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b >> 5) == 6 && i + 1 < text.size()) {
      cp = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      len = 2;
    } else if ((b >> 4) == 14 && i + 2 < text.size()) {
      cp = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      len = 3;
    } else if ((b >> 3) == 30 && i + 3 < text.size()) {
      cp = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
      len = 4;
    }
    // Above 0xFFFF a surrogate pair is needed: F0 9F 98 80 gives 0x1F600, less 0x10000 leaves
    // 0xF600, so D83D DE00 goes out.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
    }
    i += len;
  }
  return out;
}

bool sourceDateEpoch(int64_t* epoch, std::string* error) {
  *epoch = kDefaultEpoch;
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // An empty variable counts as unset.
  if (!text || !*text) return true;
  // The test before each digit lets value be at most 25340230079, so the last step ends at
  // 253402300799 at most and cannot overflow.
  int64_t value = 0;
  for (const char* p = text; *p; ++p) {
    // Digits only, and no later than the year 9999.
    if (*p < '0' || *p > '9' || value > 253402300799 / 10) {
      if (error) *error = std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + text;
      return false;
    }
    value = value * 10 + (*p - '0');
  }
  *epoch = value;
  return true;
}

// For the default time stampA is 0x0E1E2D07 (14, 30, 45, month 7) and stampB 0x0F680000 (day 15,
// 104 years since 1900). tm_mon counts from 0, hence the added 1.
void stampWords(int64_t epoch, uint32_t* stampA, uint32_t* stampB) {
  const std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  gmtime_r(&t, &tm);
  *stampA =
      (uint32_t(tm.tm_hour) << 24) | (uint32_t(tm.tm_min) << 16) | (uint32_t(tm.tm_sec) << 8) | uint32_t(tm.tm_mon + 1);
  *stampB = (uint32_t(tm.tm_mday) << 24) | ((uint32_t(tm.tm_year) & 0xFFu) << 16);
}

bool buildArchive(const std::vector<Entry>& entries, int64_t epoch, std::string* out, std::string* error) {
  uint64_t nameUnits = 0;
  uint64_t dataBytes = 0;
  for (const Entry& e : entries) {
    nameUnits += e.name.size() + 1;
    dataBytes += e.bytes.size();
  }
  // One entry named a.inf with 10 bytes has 6 name units with its terminator: names start at 24 +
  // 20 = 44, data at 44 + 12 = 56, and the archive ends at 66.
  const uint64_t entryTableOffset = 24;
  const uint64_t entryTableBytes = uint64_t(entries.size()) * 20;
  const uint64_t nameTableOffset = entryTableOffset + entryTableBytes;
  const uint64_t dataOffset = nameTableOffset + nameUnits * 2;
  // Tested before out is changed. No offset or size below exceeds this total, so the casts to 32
  // bits lose nothing.
  if (dataOffset + dataBytes > 0xFFFFFFFFu) {
    if (error) *error = "the archive would pass 4 GB";
    return false;
  }

  out->clear();
  out->reserve(static_cast<size_t>(dataOffset + dataBytes));
  // The length 4 takes in the literal's closing zero, which fills the word.
  out->append("TMB", 4);  // word 0: readers do not look at it
  putU32(*out, static_cast<uint32_t>(entries.size()));
  putU32(*out, static_cast<uint32_t>(entryTableOffset));
  putU32(*out, static_cast<uint32_t>(entryTableBytes));
  putU32(*out, static_cast<uint32_t>(nameTableOffset));
  putU32(*out, static_cast<uint32_t>(nameUnits));
  // Name offsets count UTF-16 units from the start of the name table, data offsets bytes from the
  // start of the archive.
  uint32_t nameAt = 0;
  uint64_t dataAt = dataOffset;
  for (const Entry& e : entries) {
    uint32_t stampA = 0, stampB = 0;
    stampWords(epoch + e.stampOffset, &stampA, &stampB);
    putU32(*out, nameAt);
    putU32(*out, static_cast<uint32_t>(dataAt));
    putU32(*out, static_cast<uint32_t>(e.bytes.size()));
    putU32(*out, stampA);
    putU32(*out, stampB);
    nameAt += static_cast<uint32_t>(e.name.size() + 1);
    dataAt += e.bytes.size();
  }
  for (const Entry& e : entries) {
    for (char16_t c : e.name) {
      out->push_back(static_cast<char>(c & 0xFF));
      out->push_back(static_cast<char>(c >> 8));
    }
    out->append(2, '\0');
  }
  for (const Entry& e : entries) out->append(e.bytes);
  return true;
}

bool writeArchive(const std::string& path, const std::vector<Entry>& entries, int64_t epoch, std::string* error) {
  std::string bytes;
  if (!buildArchive(entries, epoch, &bytes, error)) return false;
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Without the flush, an error on the last buffered bytes would only arise in the destructor,
    // after the check.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + temporary;
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

int64_t stampOffsetFor(const std::string& fileName) {
  if (fileName.size() < 4) return 0;
  std::string tail = fileName.substr(fileName.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".inf" ? 60 : 0;
}

bool packFolder(const std::string& folder, const std::string& archive, int64_t epoch, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().filename().string());
  }
  if (ec) {
    if (error) *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified, and the archive would vary with it.
  std::sort(files.begin(), files.end());
  std::vector<Entry> entries;
  for (const std::string& name : files) {
    std::ifstream in(fs::path(folder) / name, std::ios::binary);
    if (!in) {
      if (error) *error = "cannot read " + name;
      return false;
    }
    entries.push_back(
        Entry{utf8ToUtf16(name), std::string(std::istreambuf_iterator<char>(in), {}), stampOffsetFor(name)});
  }
  return writeArchive(archive, entries, epoch, error);
}

}  // namespace tmbpack

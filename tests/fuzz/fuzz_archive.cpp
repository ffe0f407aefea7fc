// A .tmb archive as the game file system opens it, then every entry read
// and sought through FileStreams: lines, typed values, chunk headers, and two
// streams over one archive read in turn.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/archive.h"
#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/text_stream.h"
#include "platform/system/utf8.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/language/keyword_table.h"

namespace {

// Writes the input out as database.tmb and reads it back by two routes, at most 32 entries on
// each. On the first, entryStream looks an entry up in an Archive, checks it against the input
// bytes held in gInput and returns a stream, which the caller reads and closes. On the second, the
// game file system opens the archives itself and the entries are tokenized as text. A failed check
// traps, while a refused archive or entry is passed over.
constexpr uint32_t kMaxEntries = 32;

std::string_view gInput;

// Returns a stream the caller must close, or null when the lookup by name fails. The bounds sum is
// done in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and pass.
core::FileStream* entryStream(const core::Archive& archive, uint32_t index) {
  std::FILE* file = nullptr;
  uint32_t offset = 0, size = 0;
  uint8_t stamp[6];
  if (!archive.findArchiveEntry(archive.entryName(index), &file, &offset, &size, stamp)) return nullptr;
  // An entry the archive hands out lies inside the file, and a stream over
  // it reads exactly its bytes.
  if (uint64_t(offset) + size > gInput.size()) __builtin_trap();
  {
    core::FileStream check;
    check.initArchiveFileStream(file, offset, size);
    // The bounds check has already passed, so this allocation is no larger than the input,
    // whatever size the entry states.
    std::string got(size, '\0');
    uint32_t count = 0;
    if (size > 0 && (!check.readFileStream(got.data(), size, &count) || count != size)) __builtin_trap();
    if (got != gInput.substr(offset, size) || check.fileStreamSize() != size) __builtin_trap();
    // The returned stream below uses the same FILE, so the temporary one lets go of it before its
    // scope ends.
    check.file = nullptr;  // the archive's
  }
  auto* stream = new core::FileStream;
  stream->initArchiveFileStream(file, offset, size);
  stream->setFileStreamPath(archive.entryName(index));
  return stream;
}

void readEverything(core::FileStream& s) {
  char16_t line[300];
  for (int i = 0; i < 4096 && s.readFileStreamLine(line, 300); ++i) {
  }
  s.seekFileStreamTo(0);
  uint16_t u16;
  uint32_t u32;
  int32_t i32;
  float f, v[3];
  for (int i = 0; i < 256; ++i) {
    // The results are summed rather than joined with ||, so all six readers run in each round; the
    // loop stops early only when every one of them fails.
    int any = s.readFileStreamU16(&u16);
    any += s.readFileStreamU32(&u32);
    any += s.readFileStreamInt(&i32);
    any += s.readFileStreamFloat(&f);
    any += s.readFileStreamVector(v);
    any += s.readFileStreamVectorAlt(v);
    if (any == 0) break;
  }
  uint32_t at = 0;
  s.seekFileStream(2, -7, &at);
  s.seekFileStream(1, 3, &at);
  s.seekFileStream(0, -1, &at);
  s.seekFileStream(1, INT32_MAX, &at);
  s.seekFileStream(2, INT32_MIN, &at);
  s.seekFileStream(2, 1, &at);
  s.seekFileStreamTo(0);
  uint16_t id = 0, version = 0;
  uint32_t header = 0;
  for (int i = 0; i < 64 && s.readFileChunkHeader(&id, &version, &header); ++i) {
  }
  uint8_t block[64];
  uint32_t count = 0;
  // Starting halfway makes a short entry run out inside the block: at 100 bytes the position is
  // 50, and 64 bytes are asked for with 50 left.
  s.seekFileStreamTo(s.fileStreamSize() / 2);
  s.readFileStream(block, sizeof block, &count);
  s.readFileStreamBlock(block, sizeof block);
  s.isAtFilePosition(s.fileStreamTell());
  s.fileStreamAtEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeGameFile("database.tmb", bytes);
  gInput = bytes;

  // Straight through Archive and FileStream.
  const std::u16string folder = platform::utf8ToUtf16(fuzz::gameFolder());
  {
    core::Archive archive;
    archive.openArchive(folder.c_str(), u"database.tmb");
    if (archive.isOpen()) {
      const uint32_t n = archive.entryCount() < kMaxEntries ? archive.entryCount() : kMaxEntries;
      for (uint32_t i = 0; i < n; ++i) {
        if (core::FileStream* s = entryStream(archive, i)) {
          readEverything(*s);
          s->closeFileStream();
        }
      }
      // Two streams of one archive, read alternately line by line.
      if (n > 0) {
        // With a single entry n - 1 is 0, so both streams cover the same bytes.
        core::FileStream* a = entryStream(archive, 0);
        core::FileStream* b = entryStream(archive, n - 1);
        char16_t line[64];
        for (int i = 0; i < 512 && a && b; ++i) {
          // Kept in a variable so that b is still read after a has run out; the loop ends once
          // both give no line.
          const bool more = a->readFileStreamLine(line, 64) != nullptr;
          if (!b->readFileStreamLine(line, 64) && !more) break;
        }
        if (a) a->closeFileStream();
        if (b) b->closeFileStream();
      }
    }
  }

  // Through the file system's own opener, archive only: every entry as a
  // database text file, tokenized.
  auto& files = core::gGameFileSystem();
  core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
  if (files.openArchives()) {
    const core::Archive& archive = files.archive(core::kDatabaseArchive);
    // openArchives can succeed without this archive being open, in which case n is 0 and no entry
    // is tried.
    const uint32_t n = archive.isOpen() ? (archive.entryCount() < kMaxEntries ? archive.entryCount() : kMaxEntries) : 0;
    for (uint32_t i = 0; i < n; ++i) {
      core::TextStream* text = files.openDatabaseFile(archive.entryName(i));
      if (!text) continue;
      text->beginTokens(world::kLevelKeywords, world::kLevelKeywordCount);
      uint32_t type;
      int32_t id;
      char16_t token[core::TextStream::kTokenUnits];
      for (int t = 0; t < 100000 && text->nextToken(&type, &id, token, core::TextStream::kTokenUnits); ++t) {
      }
      text->closeFileStream();
    }
  }
  return 0;
}

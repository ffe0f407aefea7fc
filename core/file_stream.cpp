/*
 * Gives one reading interface over two kinds of file: a loose file, which the stream owns and
 * reads through the C library, and an archive entry, a byte range of a file it borrows. An archive
 * stream keeps its own position and reads at absolute offsets through a small window, so streams
 * sharing the archive's handle do not disturb each other. Single values pass through readExact and
 * writeExact in little-endian order; only loose files can be written. One of the two init calls
 * sets a stream up, and closeFileStream ends and deletes it.
 */
#include "core/file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/system/system_layer.h"

namespace core {

namespace {

// Values are stored little-endian whatever the host does.
void putU16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t getU16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }
uint32_t getU32(const uint8_t* in) {
  return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}
// Copied byte by byte because reading a float through an integer pointer is undefined behaviour.
uint32_t floatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}
float bitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

constexpr uint32_t kWindowBytes = 4096;

// A read at an absolute offset that leaves the C stream's own position alone.
size_t readAtOffset(std::FILE* file, uint64_t offset, void* out, size_t n) {
  const int fd = fileno(file);
  size_t got = 0;
  while (got < n) {
    // pread may give fewer bytes than asked, so it goes on from where it stopped. An interrupted
    // call is repeated; the end of the file or another error ends the loop with the count so far.
    const ssize_t r = ::pread(fd, static_cast<uint8_t*>(out) + got, n - got, static_cast<off_t>(offset + got));
    if (r > 0) {
      got += static_cast<size_t>(r);
    } else if (r == 0 || errno != EINTR) {
      break;
    }
  }
  return got;
}

}  // namespace

std::string nativeFilePath(const char16_t* path) {
  if (!path) return {};
  if (isWin9x) {
    char narrow[kPathSize];
    wideToNarrow(narrow, path, kPathSize);
    for (char* p = narrow; *p; ++p) {
      if (*p == '\\') *p = '/';
    }
    return narrow;
  }
  return platform::nativePath(path);
}

std::FILE* openFile(const char16_t* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // "t" is the default here; "e" keeps the file out of started programs.
  char cMode[8];
  size_t n = 0;
  // The bound leaves two places for the "e" and the terminator, so at most six letters are kept.
  // "a+t" becomes "a+e".
  for (const char* m = mode; *m && n + 2 < sizeof cMode; ++m) {
    if (*m != 't') cMode[n++] = *m;
  }
  cMode[n++] = 'e';
  cMode[n] = 0;
  return std::fopen(nativeFilePath(path).c_str(), cMode);
}

bool renameFile(const char16_t* from, const char16_t* to) {
  if (!from || !to) return false;
  // Under POSIX rules an existing target file is replaced.
  return std::rename(nativeFilePath(from).c_str(), nativeFilePath(to).c_str()) == 0;
}

bool removeFile(const char16_t* path) {
  if (!path) return false;
  return std::remove(nativeFilePath(path).c_str()) == 0;
}

FileStream::FileStream() = default;

// closeFileStream arrives here through its delete with file already null, so nothing is closed
// twice. An archive's handle stays open, as it is only borrowed.
FileStream::~FileStream() {
  if (file && !inArchive) std::fclose(file);
  file = nullptr;
  destroyFileStream();
}

// Takes over looseFile, which is closed with the stream. A file held before is overwritten without
// being closed, so call this on a stream that holds none.
void FileStream::initLooseFileStream(std::FILE* looseFile, bool textMode) {
  inArchive = 0;
  file = looseFile;
  entryStart = 0;
  position = 0;
  entrySize = 0;
  textMode_ = textMode ? 1 : 0;
  writeFailed_ = 0;
  windowBytes_ = 0;
  chunks.clear();
  path[0] = 0;
}

// position counts from the start of the archive, not of the entry: an entry of 50 bytes at 1000
// runs from 1000 to its end at 1050. Seeks and fileStreamTell count from the entry's start.
void FileStream::initArchiveFileStream(std::FILE* archiveFile, uint32_t start, uint32_t size) {
  inArchive = 1;
  file = archiveFile;
  entryStart = start;
  position = start;
  entrySize = size;
  textMode_ = 0;
  windowBytes_ = 0;
  chunks.clear();
  path[0] = 0;
}

// Both init calls empty the path, so it has to be set after them. reopenFileStreamForAppend opens
// what stands here.
void FileStream::setFileStreamPath(const char16_t* text) { copyText(path, 260, text); }

void FileStream::destroyFileStream() {
  chunks.clear();
  chunks.shrink_to_fit();
}

// Deletes the stream, so it must come from new, and every pointer to it is dead afterwards. The
// file system is told first, while the pointer still holds.
bool FileStream::closeFileStream() {
  if (file && !inArchive) std::fclose(file);
  file = nullptr;
  entryStart = 0;
  position = 0;
  entrySize = 0;
  gGameFileSystem().removeOpenStream(this);
  delete this;
  return true;
}

// An archive stream is at its end as soon as the last byte is taken; a loose one only after a read
// has run into the end.
bool FileStream::fileStreamAtEnd() {
  if (!file) return false;
  if (inArchive) return position >= uint64_t(entryStart) + entrySize;
  return std::feof(file) != 0;
}

uint32_t FileStream::entryLeft() const {
  // Added in 64 bits, since start plus size can pass 2^32 and would wrap.
  const uint64_t end = uint64_t(entryStart) + entrySize;
  return position < end ? static_cast<uint32_t>(end - position) : 0;
}

// Replaces the window with bytes from the given offset on. When nothing can be read the window is
// left empty, which later reads do not take for a hit.
bool FileStream::fillWindow(uint32_t at) {
  if (!window_) window_.reset(new uint8_t[kWindowBytes]);  // left uninitialised: always filled before use
  const uint64_t end = uint64_t(entryStart) + entrySize;
  // Stops at the entry's end, so bytes of a neighbouring entry do not enter the window: with 300
  // bytes left, it asks for 300.
  const uint32_t want = at < end ? static_cast<uint32_t>(std::min<uint64_t>(kWindowBytes, end - at)) : 0;
  windowStart_ = at;
  windowBytes_ = static_cast<uint32_t>(readAtOffset(file, at, window_.get(), want));
  return windowBytes_ > 0;
}

// Bytes of the entry at an absolute offset; the count that could be read.
uint32_t FileStream::readArchiveBytes(uint32_t at, void* out, uint32_t n) {
  // A read at least as large as the window goes straight to the caller's memory and leaves the
  // window as it was. The callers have already held n to the entry.
  if (n >= kWindowBytes) return static_cast<uint32_t>(readAtOffset(file, at, out, n));
  // Only a range wholly inside counts. With bytes 0 to 4095 in the window, 8 bytes at 4090 cause a
  // refill from 4090 rather than a join of two pieces.
  const bool inside = windowBytes_ && at >= windowStart_ && uint64_t(at) + n <= uint64_t(windowStart_) + windowBytes_;
  if (!inside && !fillWindow(at)) return 0;
  const uint32_t have = std::min(n, windowStart_ + windowBytes_ - at);
  std::memcpy(out, window_.get() + (at - windowStart_), have);
  return have;
}

// Exactly n bytes or nothing consumed (an archive read stops where the file
// ended when it was cut short).
bool FileStream::readExact(void* buffer, uint32_t n) {
  if (!file || !buffer) return false;
  if (inArchive) {
    // Tested before reading, so a request that overruns the entry leaves the position where it
    // was.
    if (entryLeft() < n) return false;
    const uint32_t got = readArchiveBytes(position, buffer, n);
    position += got;
    return got == n;
  }
  if (n == 0) return false;
  // A loose file has no such test: a short read fails, but has already moved on by the bytes it
  // got.
  return std::fread(buffer, 1, n, file) == n;
}

bool FileStream::readFileStream(void* buffer, uint32_t n, uint32_t* count) {
  if (count) *count = 0;
  if (!file || !buffer) return false;
  if (inArchive) {
    // Takes what is there, unlike readExact: 10 bytes asked for with 4 left read 4, set count to 4
    // and return true.
    const uint32_t want = n < entryLeft() ? n : entryLeft();
    if (want == 0) return n == 0;
    const uint32_t got = readArchiveBytes(position, buffer, want);
    position += got;
    if (count) *count = got;
    return got > 0;
  }
  if (n == 0) return false;
  const size_t got = std::fread(buffer, 1, n, file);
  if (count) *count = static_cast<uint32_t>(got);
  return got > 0;
}

bool FileStream::readFileStreamBlock(void* buffer, uint32_t n) {
  // An empty block in an archive succeeds without touching the window; on a loose file readExact
  // refuses zero bytes.
  if (inArchive && n == 0) return file && buffer;
  return readExact(buffer, n);
}

// Reads into a local first, so the caller's value is untouched when the read fails. The other
// typed reads keep to this too.
bool FileStream::readFileStreamU16(uint16_t* value) {
  uint8_t b[2];
  if (!value || !readExact(b, 2)) return false;
  *value = getU16(b);
  return true;
}

bool FileStream::readFileStreamInt(int32_t* value) {
  uint32_t v;
  if (!value || !readFileStreamU32(&v)) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool FileStream::readFileStreamU32(uint32_t* value) {
  uint8_t b[4];
  if (!value || !readExact(b, 4)) return false;
  *value = getU32(b);
  return true;
}

bool FileStream::readFileStreamFloat(float* value) {
  uint32_t v;
  if (!value || !readFileStreamU32(&v)) return false;
  *value = bitsFloat(v);
  return true;
}

bool FileStream::readFileStreamVector(float* xyz) {
  uint8_t b[12];
  if (!xyz || !readExact(b, 12)) return false;
  for (int i = 0; i < 3; ++i) xyz[i] = bitsFloat(getU32(b + 4 * i));
  return true;
}

bool FileStream::readFileStreamVectorAlt(float* xyz) { return readFileStreamVector(xyz); }

char16_t* FileStream::readFileStreamLine(char16_t* buffer, uint32_t n) {
  if (!buffer || n == 0 || !file) return nullptr;
  return inArchive ? readArchiveLine(buffer, n) : readLooseLine(buffer, n);
}

// Scans the window; only the bytes the line consumes move the position.
char16_t* FileStream::readArchiveLine(char16_t* buffer, uint32_t n) {
  // Room is kept for the terminator, and the line cannot run past the entry's end.
  uint32_t limit = std::min(n - 1, entryLeft());
  uint32_t stored = 0;
  bool consumed = false;
  // A line that crosses the window's edge is put together in several passes: each takes the run
  // still in the window, and the next refills from the new position.
  while (limit > 0) {
    const bool inside = windowBytes_ && position >= windowStart_ && position < windowStart_ + windowBytes_;
    if (!inside && !fillWindow(position)) break;
    const uint8_t* at = window_.get() + (position - windowStart_);
    const uint32_t run = std::min(limit, windowStart_ + windowBytes_ - position);
    bool ended = false;
    uint32_t i = 0;
    for (; i < run; ++i) {
      const uint8_t c = at[i];
      if (c == 0) {  // a zero byte ends the text and stays unread
        ended = true;
        break;
      }
      if (c == '\n') {
        // Steps over the line feed without storing it, unlike readLooseLine, which keeps it in the
        // text.
        ++i;
        ended = true;
        break;
      }
      buffer[stored++] = c;
    }
    // Bytes consumed, not units stored, decide the result: an empty line stores nothing yet has
    // been read. A call that starts on a zero byte or at the entry's end moves nothing and gives
    // null.
    if (i) consumed = true;
    position += i;
    limit -= i;
    if (ended) break;
  }
  buffer[stored] = 0;
  return consumed ? buffer : nullptr;
}

char16_t* FileStream::readLooseLine(char16_t* buffer, uint32_t n) {
  uint32_t stored = 0;
  bool any = false;
  while (stored + 1 < n) {
    // The unlocked form skips the lock per character, so no other thread may use the file during
    // the loop.
    int c = getc_unlocked(file);
    if (c == EOF) break;
    any = true;
    if (c == '\r' && textMode_) {
      const int next = getc_unlocked(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        // Puts the unit after a lone carriage return back to be read next. The C library
        // guarantees one pushed-back unit, which is all this needs.
        ungetc(next, file);
      }
    }
    buffer[stored++] = static_cast<char16_t>(c);
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  // The error flag stays set until it is cleared, so an earlier error on the file also makes this
  // fail.
  if (!any || std::ferror(file)) return nullptr;
  return buffer;
}

bool FileStream::seekFileStream(int32_t origin, int32_t offset, uint32_t* newOffset) {
  if (newOffset) *newOffset = 0;
  if (!file || origin < 0 || origin > 2) return false;
  if (inArchive) {
    // Origins 0, 1 and 2 are the start, the current position and the end, all within the entry; 64
    // bits keep the sum from overflowing. In an entry of 100 bytes, -20 from the end gives 80; 100
    // is allowed and 101 refused.
    const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(position) - entryStart : int64_t(entrySize);
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(entrySize)) return false;
    position = entryStart + static_cast<uint32_t>(target);
    if (newOffset) *newOffset = static_cast<uint32_t>(target);
    return true;
  }
  // Indexed by origin, which was held to 0 to 2 above. fseek also accepts a target past the end of
  // a loose file, which the archive branch refuses.
  static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (std::fseek(file, offset, whence[origin]) != 0) return false;
  if (newOffset) *newOffset = static_cast<uint32_t>(std::ftell(file));
  return true;
}

bool FileStream::seekFileStreamTo(uint32_t offset) {
  if (!file) return false;
  if (inArchive) {
    // Past the entry's end would let later reads leave the entry.
    if (offset > entrySize) return false;
    position = entryStart + offset;
    return true;
  }
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
}

uint32_t FileStream::fileStreamTell() {
  if (!file) return 0;
  if (inArchive) return position - entryStart;
  const long at = std::ftell(file);
  return at < 0 ? 0 : static_cast<uint32_t>(at);
}

uint32_t FileStream::fileStreamSize() {
  if (!file) return 0;
  if (inArchive) return entrySize;
  // Found by going to the end and back. The seeks clear the end-of-file flag, so fileStreamAtEnd
  // can turn false after asking for the size.
  const long at = std::ftell(file);
  if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::fseek(file, at, SEEK_SET);
  return size < 0 ? 0 : static_cast<uint32_t>(size);
}

bool FileStream::isAtFilePosition(uint32_t offset) {
  if (!file || inArchive) return false;
  return std::ftell(file) == static_cast<long>(offset);
}

bool FileStream::writeExact(const void* buffer, uint32_t n) {
  // Zero bytes are refused as well, so a caller with an empty block gets false.
  if (!file || inArchive || !buffer || n == 0) return false;
  if (std::fwrite(buffer, 1, n, file) == n) return true;
  // Marks writes that came up short, not calls refused above. The C library buffers, so a full
  // disk may show only at a later write or flush.
  writeFailed_ = 1;
  return false;
}

bool FileStream::writeFileStreamBlock(const void* buffer, uint32_t n) { return writeExact(buffer, n); }

bool FileStream::writeFileStreamU16(uint16_t value) {
  uint8_t b[2];
  putU16(b, value);
  return writeExact(b, 2);
}

bool FileStream::writeFileStreamInt(int32_t value) { return writeFileStreamU32(static_cast<uint32_t>(value)); }

bool FileStream::writeFileStreamU32(uint32_t value) {
  uint8_t b[4];
  putU32(b, value);
  return writeExact(b, 4);
}

bool FileStream::writeFileStreamFloat(float value) { return writeFileStreamU32(floatBits(value)); }

bool FileStream::writeFileStreamVector(const float* xyz) {
  if (!xyz) return false;
  uint8_t b[12];
  for (int i = 0; i < 3; ++i) putU32(b + 4 * i, floatBits(xyz[i]));
  return writeExact(b, 12);
}

bool FileStream::writeFileStreamVectorAlt(const float* xyz) { return writeFileStreamVector(xyz); }

// Formats to wide text first and then takes the narrowing route of writeFileStreamText, so the
// file gets one byte a unit.
bool FileStream::printFileStream(const char16_t* format, ...) {
  if (!file || inArchive) return false;
  char16_t text[4096];
  va_list args;
  va_start(args, format);
  formatStringV(text, 4096, format, args);
  va_end(args);
  return writeFileStreamText(text);
}

bool FileStream::writeFileStreamText(const char16_t* text) {
  if (!file || inArchive || !text) return false;
  // The system code page: one byte a unit, '?' for what it cannot hold.
  char narrow[1024];
  size_t n = 0;
  for (const char16_t* p = text; *p; ++p) {
    narrow[n++] = *p > 0xFF ? '?' : static_cast<char>(*p);
    // Written out whenever full, so the text may be of any length: 2500 units go out as 1024, 1024
    // and 452. A failure part way leaves the earlier blocks in the file.
    if (n == sizeof narrow) {
      if (std::fwrite(narrow, 1, n, file) != n) {
        writeFailed_ = 1;
        return false;
      }
      n = 0;
    }
  }
  // An empty text, or one that ended exactly on a full block, has nothing left to write and
  // succeeds.
  if (n == 0 || std::fwrite(narrow, 1, n, file) == n) return true;
  writeFailed_ = 1;
  return false;
}

// Writes an 8-byte header: id and version in two bytes each, then a position in four. The position
// is the header's own for now; endFileChunk replaces it with the chunk's end.
bool FileStream::beginFileChunk(uint16_t id, uint16_t version) {
  if (!file || inArchive) return false;
  const long at = std::ftell(file);
  if (at < 0) return false;
  uint8_t header[8];
  putU16(header, id);
  putU16(header + 2, version);
  putU32(header + 4, static_cast<uint32_t>(at));
  if (!writeExact(header, 8)) return false;
  chunks.push_back(Chunk{id, version, static_cast<uint32_t>(at)});
  return true;
}

bool FileStream::endFileChunk(uint16_t id) {
  // Only the chunk begun first among those open can be ended; another id is refused before the
  // file is touched.
  if (!file || inArchive || chunks.empty() || chunks.front().id != id) return false;
  const Chunk chunk = chunks.front();
  const long end = std::ftell(file);
  if (end < 0) return false;
  // Goes back to rewrite the header with the position reached. A chunk begun at 100 with 42 bytes
  // of data ends at 150, so its header then holds 150.
  if (std::fseek(file, static_cast<long>(chunk.headerPosition), SEEK_SET) != 0) return false;
  uint8_t header[8];
  putU16(header, chunk.id);
  putU16(header + 2, chunk.version);
  putU32(header + 4, static_cast<uint32_t>(end));
  const bool written = writeExact(header, 8);
  // Tried even when the header write failed, so that later writes go on at the end. After a
  // failure the chunk stays open.
  const bool back = std::fseek(file, end, SEEK_SET) == 0;
  if (!written || !back) return false;
  chunks.erase(chunks.begin());
  return true;
}

bool FileStream::readFileChunkHeader(uint16_t* id, uint16_t* version, uint32_t* headerPosition) {
  // Set before any test, so a failed read leaves these marks rather than old values. For an ended
  // chunk, headerPosition receives the chunk's end, not the place of its header.
  if (id) *id = 0xFFFF;
  if (version) *version = 0xFFFF;
  if (headerPosition) *headerPosition = 0xFFFFFFFFu;
  if (!file || inArchive) return false;
  uint8_t header[8];
  if (std::fread(header, 1, 8, file) != 8) return false;
  if (id) *id = getU16(header);
  if (version) *version = getU16(header + 2);
  if (headerPosition) *headerPosition = getU32(header + 4);
  return true;
}

bool FileStream::reopenFileStreamForAppend() {
  if (inArchive) return false;
  // The old file is closed first, so when the open fails the stream is left without a file.
  if (file) std::fclose(file);
  // In append mode each write goes to the end of the file, wherever the last read or seek left the
  // position.
  file = openFile(path, "a+t");
  textMode_ = 1;
  return file != nullptr;
}

// The object lives on, unlike after closeFileStream, and can be opened again. An archive stream is
// left as it is.
void FileStream::closeFileStreamFile() {
  if (file && !inArchive) std::fclose(file);
  if (!inArchive) file = nullptr;
}

void FileStream::flushFileStream() {
  // Hands the C library's buffer to the system; it does not force the data onto the disk.
  if (file && !inArchive) std::fflush(file);
}

}  // namespace core

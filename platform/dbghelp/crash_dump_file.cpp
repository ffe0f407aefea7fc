/*
 * Writes a crash record to a file descriptor and parses such a file back into vectors and strings.
 * The writer sends a fixed header with every count and length, then the variable parts, through
 * one fixed buffer inside a local object. The parser moves a cursor over the same order and checks
 * sizes before it reads. A field's place is given only by the order of the calls, so writer and
 * parser must change together.
 */
#include "platform/dbghelp/crash_dump_file.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::dbghelp {

namespace {

// Gathers bytes in a fixed buffer and writes it out when full.
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}
  // There is room on entry because a full buffer is flushed at once: 5000 bytes into an empty
  // buffer go as 4096, a flush, then 904. With n at 0 the pointer is not touched, so a null text
  // of length 0 may be passed.
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0 && ok_) {
      const size_t room = sizeof buffer_ - used_;
      const size_t take = n < room ? n : room;
      std::memcpy(buffer_ + used_, p, take);
      used_ += take;
      p += take;
      n -= take;
      if (used_ == sizeof buffer_) flush();
    }
  }
  void u16(uint16_t v) { littleEndian(v, 2); }
  void u32(uint32_t v) { littleEndian(v, 4); }
  void u64(uint64_t v) { littleEndian(v, 8); }
  // Must follow the last field: no destructor sends what is still in the buffer.
  bool finish() {
    flush();
    return ok_;
  }

 private:
  // Shifting gives the file's byte order whatever the host's: 0x1234 with n at 2 goes out as 34
  // 12.
  void littleEndian(uint64_t v, int n) {
    uint8_t b[8];
    for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    bytes(b, static_cast<size_t>(n));
  }
  void flush() {
    size_t done = 0;
    while (ok_ && done < used_) {
      const ssize_t w = ::write(fd_, buffer_ + done, used_ - done);
      // A signal can interrupt write before any byte has gone out, so the same span is tried
      // again; a short write only advances done.
      if (w < 0 && errno == EINTR) continue;
      // The failure sticks: later calls write nothing, and finish returns false.
      if (w <= 0) ok_ = false;
      else done += static_cast<size_t>(w);
    }
    used_ = 0;
  }
  int fd_;
  bool ok_ = true;
  size_t used_ = 0;
  uint8_t buffer_[4096];
};

size_t textLength(const char* s) { return s ? std::strlen(s) : 0; }

class Reader {
 public:
  explicit Reader(const std::string& bytes) : data_(bytes) {}
  bool take(size_t n) { return pos_ + n <= data_.size(); }
  // Does no bounds check, so the caller must have covered the n bytes with take or an earlier size
  // check. The cast to uint8_t keeps a byte such as 0xFF from sign-extending over the higher ones.
  uint64_t number(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(static_cast<uint8_t>(data_[pos_ + i])) << (8 * i);
    pos_ += static_cast<size_t>(n);
    return v;
  }
  std::string text(size_t n) {
    std::string s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  size_t remaining() const { return data_.size() - pos_; }

 private:
  // A reference, not a copy: the string must outlive the reader.
  const std::string& data_;
  size_t pos_ = 0;
};

}  // namespace

bool writeCrashRecord(int fd, const CrashRecord& r) {
  SafeWriter w(fd);
  // The header states these sizes, so they are taken before the first byte is written. No module
  // map counts as zero modules, which keeps the loop below off the null pointer.
  const size_t moduleCount = r.modules ? r.modules->count : 0;
  const size_t stackBytes = textLength(r.stackText);
  const size_t messageBytes = textLength(r.message);
  w.bytes(kCrashDumpMagic, sizeof kCrashDumpMagic);
  w.u32(kCrashDumpVersion);
  w.u32(kCrashDumpHeaderSize);
  w.u32(static_cast<uint32_t>(r.signal));
  w.u32(static_cast<uint32_t>(r.code));
  w.u64(r.faultAddress);
  w.u32(r.threadId);
  w.u32(static_cast<uint32_t>(r.registerCount));
  w.u32(static_cast<uint32_t>(r.frameCount));
  w.u32(static_cast<uint32_t>(moduleCount));
  w.u32(static_cast<uint32_t>(stackBytes));
  w.u32(static_cast<uint32_t>(messageBytes));
  for (size_t i = 0; i < r.registerCount; ++i) w.u64(r.registers[i]);
  for (size_t i = 0; i < r.frameCount; ++i) w.u64(r.frames[i]);
  for (size_t i = 0; i < moduleCount; ++i) {
    const ModuleEntry& m = r.modules->entries[i];
    const size_t n = textLength(m.path);
    w.u64(m.base);
    w.u64(m.end);
    w.u16(static_cast<uint16_t>(n));
    w.bytes(m.path, n);
  }
  w.bytes(r.stackText, stackBytes);
  w.bytes(r.message, messageBytes);
  return w.finish();
}

std::optional<CrashDump> parseCrashDump(const std::string& bytes) {
  Reader in(bytes);
  // The magic has no terminating zero, hence the explicit length 8.
  if (!in.take(kCrashDumpHeaderSize) || bytes.compare(0, 8, kCrashDumpMagic, 8) != 0) return std::nullopt;
  in.text(8);
  if (in.number(4) != kCrashDumpVersion || in.number(4) != kCrashDumpHeaderSize) return std::nullopt;
  CrashDump d;
  d.signal = static_cast<int32_t>(in.number(4));
  d.code = static_cast<int32_t>(in.number(4));
  d.faultAddress = in.number(8);
  d.threadId = static_cast<uint32_t>(in.number(4));
  const uint64_t registers = in.number(4), frames = in.number(4), modules = in.number(4);
  const uint64_t stackBytes = in.number(4), messageBytes = in.number(4);
  // Counts are checked against what is left before anything is reserved.
  if ((registers + frames) * 8 + modules * 18 + stackBytes + messageBytes > in.remaining()) return std::nullopt;
  for (uint64_t i = 0; i < registers; ++i) d.registers.push_back(in.number(8));
  for (uint64_t i = 0; i < frames; ++i) d.frames.push_back(in.number(8));
  for (uint64_t i = 0; i < modules; ++i) {
    // 18 is a module's fixed part: two u64 and the u16 path length. The check above counted paths
    // as empty, so each entry and its path are checked again here.
    if (!in.take(18)) return std::nullopt;
    LoadedModule m;
    m.base = in.number(8);
    m.end = in.number(8);
    const size_t n = static_cast<size_t>(in.number(2));
    if (!in.take(n)) return std::nullopt;
    m.path = in.text(n);
    d.modules.push_back(std::move(m));
  }
  // The paths have used up some of the bytes the first check counted on. Bytes after the message
  // are ignored.
  if (!in.take(stackBytes + messageBytes)) return std::nullopt;
  d.stackText = in.text(stackBytes);
  d.message = in.text(messageBytes);
  return d;
}

std::optional<CrashDump> readCrashDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseCrashDump(bytes);
}

const char* registerName(size_t index) {
#if defined(__x86_64__)
  // In the order of the general registers in a Linux x86-64 signal context: index 16 is rip, 22 is
  // cr2, and 23 gives "?".
  static const char* const names[] = {"r8",  "r9",  "r10",    "r11", "r12",    "r13",     "r14", "r15",
                                      "rdi", "rsi", "rbp",    "rbx", "rdx",    "rax",     "rcx", "rsp",
                                      "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
  return index < std::size(names) ? names[index] : "?";
#else
  (void)index;
  return "?";
#endif
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

}  // namespace platform::dbghelp

#pragma once
// The crash dump file ("crash.mdmp"), our own format, little-endian:
//   header   magic "VMRCRASH", u32 version, u32 header size, i32 signal,
//            i32 signal code, u64 fault address, u32 thread id,
//            u32 register count, u32 frame count, u32 module count,
//            u32 stack text bytes, u32 message bytes
//   u64 registers[register count]   (the general registers of the context)
//   u64 frames[frame count]         (code addresses, the faulting one first)
//   modules[module count]           (u64 base, u64 end, u16 path bytes, path)
//   stack text, message             (UTF-8)
// The writer is async-signal-safe: no heap, only write(2).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbghelp/dw_symbols.h"
#include "platform/dbghelp/module_map.h"

namespace platform::dbghelp {

inline constexpr char kCrashDumpMagic[8] = {'V', 'M', 'R', 'C', 'R', 'A', 'S', 'H'};
constexpr uint32_t kCrashDumpVersion = 1;
constexpr uint32_t kCrashDumpHeaderSize = 8 + 4 * 4 + 8 + 4 * 6;

struct CrashRecord {
  int32_t signal = 0;
  int32_t code = 0;
  uint64_t faultAddress = 0;
  uint32_t threadId = 0;
  const uint64_t* registers = nullptr;
  size_t registerCount = 0;
  const uint64_t* frames = nullptr;
  size_t frameCount = 0;
  const ModuleMap* modules = nullptr;
  const char* stackText = nullptr;  // UTF-8, zero-terminated
  const char* message = nullptr;
};

// Writes the record to an open file; false when a write failed.
bool writeCrashRecord(int fd, const CrashRecord& record);

struct CrashDump {
  int32_t signal = 0;
  int32_t code = 0;
  uint64_t faultAddress = 0;
  uint32_t threadId = 0;
  std::vector<uint64_t> registers;
  std::vector<uint64_t> frames;
  std::vector<LoadedModule> modules;
  std::string stackText;
  std::string message;
};

// Parses a dump's bytes; nothing for another file or a cut one.
std::optional<CrashDump> parseCrashDump(const std::string& bytes);
std::optional<CrashDump> readCrashDump(const std::string& path);

// Names of the registers a dump of this platform holds, in order.
const char* registerName(size_t index);
// "SIGSEGV" and so on; "signal" for others.
const char* signalName(int signal);

}  // namespace platform::dbghelp

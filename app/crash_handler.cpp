/*
 * Turns a fatal signal into a stack text on standard error and a crash file, and shows that file's
 * message at a later start. The install step converts the path and the report text into static
 * buffers while heap and settings can still be used; the signal handler then works from those
 * buffers. gCrashDumpPath must therefore be filled before installCrashHandler, because later
 * changes to it do not reach the handler.
 */
#include "app/crash_handler.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/install_settings.h"
#include "app/stack_dump.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/dbghelp/crash_dump_file.h"
#include "platform/dbghelp/fatal_signals.h"
#include "platform/dbghelp/module_map.h"
#include "platform/dbghelp/stack_walk.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"

namespace app {

namespace dbg = platform::dbghelp;

char16_t gCrashDumpPath[260] = {};

namespace {

// Everything the handler needs is made before it can run.
char gNativeDumpPath[1024];
char gReportText[4096];
dbg::ModuleMap gModuleMap;
dbg::ModuleMapSource gSignalSafeSymbols(&gModuleMap);
char16_t gStackText[4096];
// Three bytes per UTF-16 unit is the UTF-8 worst case, since a surrogate pair takes 4 bytes for 2
// units; one more byte holds the end.
char gStackUtf8[4096 * 3 + 1];
uint64_t gRegisters[32];

// UTF-16 to UTF-8 without heap; CRs are dropped (lines end with LF here).
void toUtf8(const char16_t* in, char* out, size_t size) {
  size_t n = 0;
  for (; *in; ++in) {
    uint32_t c = *in;
    if (c == u'\r') continue;
    // Reading in[1] stays inside the string: after the last unit it is the terminator, which fails
    // the range test. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && in[1] >= 0xDC00 && in[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[1] - 0xDC00);
      ++in;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner becomes U+FFFD, which keeps the output valid UTF-8.
      c = 0xFFFD;
    }
    char b[4];
    size_t k = 0;
    if (c < 0x80) {
      b[k++] = static_cast<char>(c);
    } else if (c < 0x800) {
      b[k++] = static_cast<char>(0xC0 | (c >> 6));
      b[k++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      b[k++] = static_cast<char>(0xE0 | (c >> 12));
      b[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[k++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      b[k++] = static_cast<char>(0xF0 | (c >> 18));
      b[k++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      b[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      b[k++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // Stops at a character that does not fit whole together with the terminator, so the cut cannot
    // split a sequence.
    if (n + k + 1 > size) break;
    for (size_t i = 0; i < k; ++i) out[n++] = b[i];
  }
  out[n] = 0;
}

void copyNarrow(char* out, size_t size, const std::string& text) {
  // The size must be at least 1, as size - 1 is unsigned and would wrap at 0.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Keeps the order of gregs and returns how many were copied. A null context or another
// architecture gives 0, and the crash record then carries no registers.
size_t contextRegisters(const void* context, uint64_t* out, size_t capacity) {
#if defined(__x86_64__)
  if (!context) return 0;
  const auto* uc = static_cast<const ucontext_t*>(context);
  size_t n = 0;
  for (; n < NGREG && n < capacity; ++n) out[n] = static_cast<uint64_t>(uc->uc_mcontext.gregs[n]);
  return n;
#else
  (void)context, (void)out, (void)capacity;
  return 0;
#endif
}

void onFatalSignal(int signal, siginfo_t* info, void* context) { writeCrashDump(signal, info, context); }

}  // namespace

std::u16string crashReportText(const std::u16string& dumpFolder, const std::u16string& supportAddress) {
  std::u16string text = std::u16string(core::kProductName) + u" has stopped because of an error.\n";
  if (!supportAddress.empty()) {
    text += u"Please send the file crash.mdmp to " + supportAddress +
            u", with a description of what was happening and the game version (" + core::kVersionText + u").\n";
    text += u"The file is in the folder " + dumpFolder + u".";
  } else {
    text +=
        u"A report was written to the file crash.mdmp in the folder " + dumpFolder + u" (" + core::kVersionText + u").";
  }
  return text;
}

void installCrashHandler() {
  auto& s = platform::sys();
  copyNarrow(gNativeDumpPath, sizeof gNativeDumpPath, gCrashDumpPath[0] ? platform::nativePath(gCrashDumpPath) : "");
  // Emptied first, so an install without a dump path leaves no report text from an earlier one.
  gReportText[0] = 0;
  if (gNativeDumpPath[0]) {
    char16_t folder[core::kPathSize];
    core::splitPath(gCrashDumpPath, folder, core::kPathSize, nullptr, 0, nullptr, 0);
    // Trailing separators go, but a lone one stays as the root: "/var/crash/" becomes
    // "/var/crash", while "/" is kept.
    size_t n = std::char_traits<char16_t>::length(folder);
    while (n > 1 && (folder[n - 1] == u'/' || folder[n - 1] == u'\\')) folder[--n] = 0;
    char16_t exe[core::kPathSize];
    s.getModuleFileName(exe, core::kPathSize);
    char16_t gameFolder[core::kPathSize];
    core::splitPath(exe, gameFolder, core::kPathSize, nullptr, 0, nullptr, 0);
    const std::u16string report = crashReportText(folder, readInstallSettings(gameFolder).supportAddress);
    copyNarrow(gReportText, sizeof gReportText, platform::utf16ToUtf8(report));
  }
  // The unwinder sets itself up on first use, here rather than in the handler.
  uint64_t warm[4];
  dbg::captureFrames(nullptr, warm, 4);
  setSymbolOptions();
  // Comes last, because a signal can arrive as soon as the handler is in place and the buffers
  // must be complete by then.
  dbg::installFatalSignalHandler(&onFatalSignal);
}

// Returns 1 on each path, whether or not the file was written, and onFatalSignal ignores the
// value.
int writeCrashDump(int signal, siginfo_t* info, void* context) {
  // Names come from the module map alone: libdw is not safe here.
  gModuleMap.read();
  dbg::setSymbolSource(&gSignalSafeSymbols);
  dumpStack(gStackText, 4096, 0, 0, context, 0);
  toUtf8(gStackText, gStackUtf8, sizeof gStackUtf8);
  // Printed before the file is opened, so the stack is reported even when the file cannot be
  // created.
  dbg::writeToStandardError(gStackUtf8);

  // Without a path there is no file (never the root of the file system).
  if (!gNativeDumpPath[0]) return 1;
  const int fd = open(gNativeDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    dbg::writeToStandardError("Writing exception: Failed to create minidump crash file\n");
    return 1;
  }
  dbg::CrashRecord record;
  record.signal = signal;
  // The signal information may be null; the code and the fault address are then recorded as 0.
  record.code = info ? info->si_code : 0;
  record.faultAddress = info ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
  record.threadId = static_cast<uint32_t>(syscall(SYS_gettid));
  record.registers = gRegisters;
  record.registerCount = contextRegisters(context, gRegisters, 32);
  record.frames = gFrameBuffer;
  record.frameCount = gFrameCount;
  record.modules = &gModuleMap;
  record.stackText = gStackUtf8;
  record.message = gReportText;
  const bool written = dbg::writeCrashRecord(fd, record);
  // The descriptor is closed whatever the write returned, and the result of close counts too,
  // since some file systems report a failed write only there.
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    dbg::writeToStandardError("Writing exception: Failed to write crash file\n");
    return 1;
  }
  // The report names the file's folder, so it is printed only once the file is complete.
  dbg::writeToStandardError(gReportText);
  dbg::writeToStandardError("\n");
  return 1;
}

void showPreviousCrashReport(const char16_t* path) {
  if (!path || !path[0]) return;
  const auto dump = dbg::readCrashDump(platform::nativePath(path));
  // Without a dump, or with one that carries no message, no box appears.
  if (!dump || dump->message.empty()) return;
  platform::sys().messageBox(nullptr, platform::utf8ToUtf16(dump->message).c_str(), core::kProductName,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace app

// The last run's crash dump ("crash.mdmp" in the user folder) as start-up
// reads it to tell the player once: a box with its message, none for a
// foreign, cut or empty file. A dump that is read is then written again
// by the crash writer and must read back field for field.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/crash_handler.h"
#include "core/game_file_system.h"
#include "platform/dbghelp/crash_dump_file.h"
#include "platform/system/headless_system.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

namespace dbg = platform::dbghelp;

bool writable(const dbg::CrashDump& d) {
  if (d.modules.size() > dbg::kMaxModules) return false;
  for (const auto& m : d.modules) {
    if (m.path.size() >= dbg::kModulePathSize || m.path.find('\0') != std::string::npos) return false;
  }
  // The writer takes both texts up to their terminator.
  return d.stackText.find('\0') == std::string::npos && d.message.find('\0') == std::string::npos;
}

// The dump through writeCrashRecord into memory and read back.
void checkRoundTrip(const dbg::CrashDump& d) {
  static dbg::ModuleMap modules;
  modules.count = d.modules.size();
  for (size_t i = 0; i < d.modules.size(); ++i) {
    modules.entries[i].base = d.modules[i].base;
    modules.entries[i].end = d.modules[i].end;
    d.modules[i].path.copy(modules.entries[i].path, d.modules[i].path.size());
    modules.entries[i].path[d.modules[i].path.size()] = 0;
  }
  dbg::CrashRecord r;
  r.signal = d.signal;
  r.code = d.code;
  r.faultAddress = d.faultAddress;
  r.threadId = d.threadId;
  r.registers = d.registers.data();
  r.registerCount = d.registers.size();
  r.frames = d.frames.data();
  r.frameCount = d.frames.size();
  r.modules = &modules;
  r.stackText = d.stackText.c_str();
  r.message = d.message.c_str();

  const int fd = memfd_create("crash", 0);
  if (fd < 0) return;
  if (!dbg::writeCrashRecord(fd, r)) std::abort();
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  lseek(fd, 0, SEEK_SET);
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  const auto again = dbg::parseCrashDump(bytes);
  if (!again) std::abort();
  const bool same = again->signal == d.signal && again->code == d.code && again->faultAddress == d.faultAddress &&
                    again->threadId == d.threadId && again->registers == d.registers && again->frames == d.frames &&
                    again->stackText == d.stackText && again->message == d.message &&
                    again->modules.size() == d.modules.size();
  if (!same) std::abort();
  for (size_t i = 0; i < d.modules.size(); ++i) {
    const auto &a = again->modules[i], &b = d.modules[i];
    if (a.base != b.base || a.end != b.end || a.path != b.path) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::writeUserFile("crash.mdmp", bytes);
  const std::u16string path = core::gGameFileSystem().userFolder() + u"crash.mdmp";

  auto* system = dynamic_cast<platform::HeadlessSystem*>(&platform::sys());
  if (!system) std::abort();
  app::showPreviousCrashReport(path.c_str());

  const auto dump = dbg::parseCrashDump(std::string(bytes));
  const bool told = dump && !dump->message.empty();
  if (system->boxes.size() != (told ? 1u : 0u)) std::abort();
  // The box takes the text up to its first terminator.
  if (told && system->boxes[0].text != platform::utf8ToUtf16(dump->message).c_str()) std::abort();
  if (dump && writable(*dump)) checkRoundTrip(*dump);
  return 0;
}

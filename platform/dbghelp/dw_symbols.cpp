/*
 * Answers address lookups through a libdwfl session, filled either from the running process or
 * from a list of modules at given bases. Each lookup first finds the module that covers the
 * address, then asks it for a name or a source line, and copies the result into the caller's
 * fixed-size struct. The session belongs to the object; without one, or without a match, lookups
 * return false.
 */
#include "platform/dbghelp/dw_symbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::dbghelp {

namespace {

// Null makes libdwfl use its default search path for separate debug files; the callback tables
// need the address of this pointer.
char* gDebugInfoPath = nullptr;

const Dwfl_Callbacks kProcessCallbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                          &gDebugInfoPath};
const Dwfl_Callbacks kOfflineCallbacks = {dwfl_build_id_find_elf, dwfl_standard_find_debuginfo,
                                          dwfl_offline_section_address, &gDebugInfoPath};

// Cuts text that is too long and always terminates it: a size of 260 keeps at most 259 bytes. The
// size must be at least 1, or size - 1 wraps around.
void copyName(char* out, size_t size, const char* text) {
  if (!text) text = "";
  const size_t n = std::min(std::strlen(text), size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

std::string demangledName(const char* name) {
  if (!name) return {};
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A nonzero status is the normal outcome for a plain C name, which is returned unchanged. A
  // result comes from malloc, so it is freed here after copying.
  if (status != 0 || !readable) {
    std::free(readable);
    return name;
  }
  std::string out = readable;
  std::free(readable);
  return out;
}

std::unique_ptr<DwSymbols> DwSymbols::forThisProcess() {
  std::unique_ptr<DwSymbols> s(new DwSymbols());
  s->live_ = true;
  s->reportThisProcess();
  return s;
}

bool DwSymbols::reportThisProcess() {
  // A rescan starts a new session instead of updating the old one. The member takes the new value
  // even when that is null, so the destructor cannot end the old session twice.
  if (dwfl_) dwfl_end(dwfl_);
  dwfl_ = dwfl_begin(&kProcessCallbacks);
  if (!dwfl_) return false;
  dwfl_report_begin(dwfl_);
  const bool ok = dwfl_linux_proc_report(dwfl_, getpid()) == 0;
  dwfl_report_end(dwfl_, nullptr, nullptr);
  return ok;
}

std::unique_ptr<DwSymbols> DwSymbols::forModules(const std::vector<LoadedModule>& modules) {
  std::unique_ptr<DwSymbols> s(new DwSymbols());
  s->modules_ = modules;
  s->dwfl_ = dwfl_begin(&kOfflineCallbacks);
  if (!s->dwfl_) return s;
  dwfl_report_begin(s->dwfl_);
  // The descriptor -1 lets libdwfl open the file by its path, and the final false makes the base
  // the module's actual start rather than an offset added to the file's own addresses.
  for (const LoadedModule& m : modules) {
    // A file that is gone or not an ELF file is left out; its frames stay unnamed.
    dwfl_report_elf(s->dwfl_, m.path.c_str(), m.path.c_str(), -1, m.base, false);
  }
  dwfl_report_end(s->dwfl_, nullptr, nullptr);
  return s;
}

DwSymbols::~DwSymbols() {
  if (dwfl_) dwfl_end(dwfl_);
}

// Sources made from a module list are not live and must not pick up this process's modules.
bool DwSymbols::refreshModules() { return live_ && reportThisProcess(); }

bool DwSymbols::moduleInfo(uint64_t address, ModuleInfo* out) {
  if (!dwfl_ || !out) return false;
  Dwfl_Module* module = dwfl_addrmodule(dwfl_, address);
  if (!module) return false;
  Dwarf_Addr start = 0, end = 0;
  const char* mainFile = nullptr;
  const char* name = dwfl_module_info(module, nullptr, &start, &end, nullptr, nullptr, &mainFile, nullptr);
  out->base = start;
  out->size = end - start;
  copyName(out->imageName, sizeof out->imageName, mainFile ? mainFile : name);
  return true;
}

bool DwSymbols::symbolFromAddress(uint64_t address, uint64_t* displacement, SymbolInfo* out) {
  if (!dwfl_ || !out) return false;
  Dwfl_Module* module = dwfl_addrmodule(dwfl_, address);
  if (!module) return false;
  GElf_Off offset = 0;
  GElf_Sym symbol{};
  const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
  if (!name) return false;
  copyName(out->name, sizeof out->name, demangledName(name).c_str());
  // The offset is the distance into the symbol: address 0x1010 with offset 0x10 gives a start of
  // 0x1000.
  out->address = address - offset;
  if (displacement) *displacement = offset;
  return true;
}

bool DwSymbols::lineFromAddress(uint64_t address, uint32_t* displacement, LineInfo* out) {
  if (!dwfl_ || !out) return false;
  Dwfl_Module* module = dwfl_addrmodule(dwfl_, address);
  if (!module) return false;
  Dwfl_Line* line = dwfl_module_getsrc(module, address);
  if (!line) return false;
  Dwarf_Addr lineAddress = 0;
  int lineNumber = 0;
  const char* file = dwfl_lineinfo(line, &lineAddress, &lineNumber, nullptr, nullptr, nullptr);
  // A line starting beyond the address would make the unsigned displacement below wrap around.
  if (!file || lineAddress > address) return false;
  copyName(out->fileName, sizeof out->fileName, file);
  out->lineNumber = static_cast<uint32_t>(lineNumber);
  out->address = lineAddress;
  if (displacement) *displacement = static_cast<uint32_t>(address - lineAddress);
  return true;
}

}  // namespace platform::dbghelp

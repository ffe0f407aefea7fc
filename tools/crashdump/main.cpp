// crashdump <file>: prints what a crash dump holds: the signal, the fault
// address, the registers, the frames named from the dump's module map, the
// modules, the stack text written at the crash and the text shown to the user.
#include <cinttypes>
#include <cstdio>

#include "platform/dbghelp/crash_dump_file.h"
#include "platform/dbghelp/dw_symbols.h"

namespace dbg = platform::dbghelp;

namespace {

void printFrame(dbg::DwSymbols& symbols, size_t index, uint64_t address) {
  std::printf("  #%-3zu 0x%016" PRIX64, index, address);
  // Below the first frame the addresses are return addresses: the call that
  // made the frame is the byte before. The faulting frame is its own address.
  const uint64_t lookup = index == 0 || address == 0 ? address : address - 1;
  dbg::ModuleInfo module;
  if (symbols.moduleInfo(lookup, &module)) {
    const char* name = module.imageName;
    for (const char* p = module.imageName; *p; ++p) {
      if (*p == '/' || *p == '\\') name = p + 1;
    }
    std::printf(" %s:", name);
  } else {
    std::printf(" <unknown module>:");
  }
  dbg::SymbolInfo symbol;
  uint64_t displacement = 0;
  if (symbols.symbolFromAddress(lookup, &displacement, &symbol)) {
    std::printf(" %s + %" PRIu64 " bytes", symbol.name, address - symbol.address);
    dbg::LineInfo line;
    uint32_t lineDisplacement = 0;
    if (symbols.lineFromAddress(lookup, &lineDisplacement, &line)) {
      std::printf(" -- %s, Line %u", line.fileName, line.lineNumber);
    }
  } else {
    std::printf(" <unknown symbol>");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: crashdump <file>\n");
    return 2;
  }
  const auto dump = dbg::readCrashDump(argv[1]);
  if (!dump) {
    std::fprintf(stderr, "crashdump: %s is not a crash dump\n", argv[1]);
    return 1;
  }
  std::printf("signal %d (%s), code %d, fault address 0x%016" PRIX64 ", thread %u\n", dump->signal,
              dbg::signalName(dump->signal), dump->code, dump->faultAddress, dump->threadId);
  std::printf("registers:\n");
  for (size_t i = 0; i < dump->registers.size(); ++i) {
    std::printf("  %-8s 0x%016" PRIX64 "\n", dbg::registerName(i), dump->registers[i]);
  }
  auto symbols = dbg::DwSymbols::forModules(dump->modules);
  std::printf("frames:\n");
  for (size_t i = 0; i < dump->frames.size(); ++i) printFrame(*symbols, i, dump->frames[i]);
  std::printf("modules:\n");
  for (const auto& m : dump->modules) {
    std::printf("  0x%016" PRIX64 "-0x%016" PRIX64 " %s\n", m.base, m.end, m.path.c_str());
  }
  std::printf("stack at the crash:\n%s", dump->stackText.c_str());
  if (!dump->message.empty()) std::printf("message:\n%s\n", dump->message.c_str());
  return 0;
}

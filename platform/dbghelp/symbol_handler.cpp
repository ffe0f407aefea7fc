/*
 * Forwards symbol queries to one process-wide source: the installed one, else a libdw source built
 * on demand. The options are stored here, and of them only SYMOPT_LOAD_LINES affects a query.
 */
#include "platform/dbghelp/symbol_handler.h"

#include <memory>

#include "platform/dbghelp/dw_symbols.h"

namespace platform::dbghelp {

namespace {
SymbolSource* gInstalled = nullptr;
uint32_t gOptions = SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS;
}  // namespace

SymbolSource& symbolSource() {
  // Checked before the static below, so an installed source keeps the libdw one from being built.
  if (gInstalled) return *gInstalled;
  static std::unique_ptr<DwSymbols> own = DwSymbols::forThisProcess();
  return *own;
}

void setSymbolSource(SymbolSource* source) { gInstalled = source; }

uint32_t symGetOptions() { return gOptions; }

uint32_t symSetOptions(uint32_t options) {
  gOptions = options;
  return gOptions;
}

bool symGetModuleInfo(uint64_t address, ModuleInfo* out) { return out && symbolSource().moduleInfo(address, out); }

bool symGetSymFromAddr(uint64_t address, uint64_t* displacement, SymbolInfo* out) {
  return out && symbolSource().symbolFromAddress(address, displacement, out);
}

bool symGetLineFromAddr(uint64_t address, uint32_t* displacement, LineInfo* out) {
  // The initial options are 0x6, without 0x10, so line queries fail until symSetOptions adds it.
  if (!out || !(gOptions & SYMOPT_LOAD_LINES)) return false;
  return symbolSource().lineFromAddress(address, displacement, out);
}

}  // namespace platform::dbghelp

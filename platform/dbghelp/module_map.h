#pragma once
// The files mapped into this process and where each was loaded, read from
// procfs with async-signal-safe calls only (open, read, close) into fixed
// storage, so that a signal handler can take it.
#include <cstddef>
#include <cstdint>

#include "platform/dbghelp/symbol_handler.h"

namespace platform::dbghelp {

constexpr size_t kMaxModules = 256;
constexpr size_t kModulePathSize = 256;

struct ModuleEntry {
  uint64_t base = 0;  // start of the file's first mapping
  uint64_t end = 0;   // end of its last mapping
  char path[kModulePathSize] = {};
};

struct ModuleMap {
  ModuleEntry entries[kMaxModules];
  size_t count = 0;

  // Fills the map from /proc/self/maps; false when it cannot be read.
  bool read();
  const ModuleEntry* find(uint64_t address) const;
};

// Modules by address from a module map; no symbols or lines. Safe inside a
// signal handler.
class ModuleMapSource final : public SymbolSource {
 public:
  explicit ModuleMapSource(const ModuleMap* map) : map_(map) {}
  bool moduleInfo(uint64_t address, ModuleInfo* out) override;
  bool symbolFromAddress(uint64_t, uint64_t*, SymbolInfo*) override { return false; }
  bool lineFromAddress(uint64_t, uint32_t*, LineInfo*) override { return false; }

 private:
  const ModuleMap* map_;
};

}  // namespace platform::dbghelp

#pragma once
// Symbols, source files and lines from libdw: of the running process, or of
// the modules a crash dump names at their load bases. Never used inside a
// signal handler (libdw allocates and locks).
#include <memory>
#include <string>
#include <vector>

#include "platform/dbghelp/symbol_handler.h"

struct Dwfl;

namespace platform::dbghelp {

struct LoadedModule {
  uint64_t base = 0;
  uint64_t end = 0;
  std::string path;
};

class DwSymbols final : public SymbolSource {
 public:
  static std::unique_ptr<DwSymbols> forThisProcess();
  static std::unique_ptr<DwSymbols> forModules(const std::vector<LoadedModule>& modules);
  ~DwSymbols() override;

  bool moduleInfo(uint64_t address, ModuleInfo* out) override;
  bool symbolFromAddress(uint64_t address, uint64_t* displacement, SymbolInfo* out) override;
  bool lineFromAddress(uint64_t address, uint32_t* displacement, LineInfo* out) override;
  bool refreshModules() override;

 private:
  DwSymbols() = default;
  bool reportThisProcess();

  Dwfl* dwfl_ = nullptr;
  bool live_ = false;
  std::vector<LoadedModule> modules_;  // when made from a dump
};

// A C++ symbol's readable name; other names as they are.
std::string demangledName(const char* name);

}  // namespace platform::dbghelp

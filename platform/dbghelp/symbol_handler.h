#pragma once
// The debug-help layer's symbol handler: modules, symbols and source lines
// of code addresses, shaped like the symbol calls the game was written
// against. A `SymbolSource` answers them: libdw for the running process
// (the default, made on first use), a module map inside a signal handler,
// or a fake in tests.
#include <cstddef>
#include <cstdint>

namespace platform::dbghelp {

constexpr uint32_t SYMOPT_UNDNAME = 0x00000002;
constexpr uint32_t SYMOPT_DEFERRED_LOADS = 0x00000004;
constexpr uint32_t SYMOPT_LOAD_LINES = 0x00000010;

constexpr size_t kSymbolNameSize = 260;

struct ModuleInfo {
  uint64_t base = 0;
  uint64_t size = 0;
  char imageName[256] = {};  // the file's path
};

struct SymbolInfo {
  uint64_t address = 0;  // where the symbol starts
  char name[kSymbolNameSize] = {};
};

struct LineInfo {
  uint64_t address = 0;  // where the line's code starts
  uint32_t lineNumber = 0;
  char fileName[kSymbolNameSize] = {};
};

class SymbolSource {
 public:
  virtual ~SymbolSource() = default;
  virtual bool moduleInfo(uint64_t address, ModuleInfo* out) = 0;
  virtual bool symbolFromAddress(uint64_t address, uint64_t* displacement, SymbolInfo* out) = 0;
  // The line whose code holds the address; the displacement is the distance
  // from the line's start.
  virtual bool lineFromAddress(uint64_t address, uint32_t* displacement, LineInfo* out) = 0;
  // Looks again at what the process has loaded; true when something changed.
  virtual bool refreshModules() { return false; }
};

// The source in use. Without one installed, the first call makes the libdw
// source for this process (not inside a signal handler).
SymbolSource& symbolSource();
// Installs a source (not owned); null returns to the libdw one.
void setSymbolSource(SymbolSource* source);

uint32_t symGetOptions();
uint32_t symSetOptions(uint32_t options);  // returns the options now in force

bool symGetModuleInfo(uint64_t address, ModuleInfo* out);
bool symGetSymFromAddr(uint64_t address, uint64_t* displacement, SymbolInfo* out);
bool symGetLineFromAddr(uint64_t address, uint32_t* displacement, LineInfo* out);

}  // namespace platform::dbghelp

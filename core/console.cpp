#include "core/console.h"

namespace core {

// The interpreter lands with its own issue; the start-up script is not run yet.
bool runConsoleFile(const char16_t*) { return true; }

}  // namespace core

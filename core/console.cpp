#include "core/console.h"

#include "core/call_trace.h"

namespace core {

// The interpreter lands with its own issue; the start-up script is not run yet.
bool runConsoleFile(const char16_t*) { return true; }

// No action is ever deferred until the interpreter lands.
void runDeferredActions() { recordCall("runDeferredActions"); }

}  // namespace core

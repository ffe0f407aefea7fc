#include "flow/scripts.h"

#include "core/call_trace.h"

namespace flow {

// Hooks without behaviour in this program; recorded so the start order can be checked.
void startScripts() { core::recordCall("startScripts"); }
void resetScripts() { core::recordCall("resetScripts"); }

}  // namespace flow

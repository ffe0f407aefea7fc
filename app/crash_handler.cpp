#include "app/crash_handler.h"

namespace app {

char16_t gCrashDumpPath[260] = {};

// The dump writer lands with its own issue; no handler is installed yet.
void installCrashHandler() {}

}  // namespace app

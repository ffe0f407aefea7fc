#pragma once

namespace app {

// Path of the crash dump, built at start-up.
extern char16_t gCrashDumpPath[260];

// Makes the crash dump writer the handler of fatal signals.
void installCrashHandler();

}  // namespace app

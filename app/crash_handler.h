#pragma once
// The crash handler: on a fatal signal, the stack goes to standard error and
// a dump of our own format to the crash dump path, with the text the user is
// asked to act on; the next start shows that text once.
#include <csignal>
#include <string>

namespace app {

// Path of the crash dump, built at start-up.
extern char16_t gCrashDumpPath[260];

// Makes the crash dump writer the handler of fatal signals. The dump path,
// its text and the symbol state are prepared here: the handler itself only
// makes async-signal-safe calls.
void installCrashHandler();

// The handler's work for one signal; 1, after which the process ends.
int writeCrashDump(int signal, siginfo_t* info, void* context);

// What the user is told after a crash: where the dump lies, and, when the
// installation names a support address, to send it there.
std::u16string crashReportText(const std::u16string& dumpFolder, const std::u16string& supportAddress);

// Shows the text of the dump at `path` left by the last run, if there is one.
void showPreviousCrashReport(const char16_t* path);

}  // namespace app

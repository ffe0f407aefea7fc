#pragma once
// The process's handler of fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT), run on an alternate stack so that a stack overflow can still be
// reported. The first thread to fault runs the callback; a second one waits
// for the process to end. After the callback the signal's default action is
// restored and the signal raised again: the process ends by it.
#include <csignal>

namespace platform::dbghelp {

using FatalSignalCallback = void (*)(int signal, siginfo_t* info, void* context);

// Installs the handler for this thread's alternate stack and the five
// signals; a later call replaces the callback.
bool installFatalSignalHandler(FatalSignalCallback callback);

// Writes the text to standard error with write(2).
void writeToStandardError(const char* text);

}  // namespace platform::dbghelp

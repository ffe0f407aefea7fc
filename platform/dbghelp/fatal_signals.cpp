#include "platform/dbghelp/fatal_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform::dbghelp {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAlternateStackSize = 256 * 1024;  // the handler formats on it
alignas(16) char gAlternateStack[kAlternateStackSize];

std::atomic<FatalSignalCallback> gCallback{nullptr};
std::atomic<int> gHandling{0};

void onFatalSignal(int signal, siginfo_t* info, void* context) {
  if (gHandling.exchange(1) != 0) {
    // Another thread is writing the dump; the process ends when it is done.
    for (;;) pause();
  }
  if (FatalSignalCallback callback = gCallback.load()) callback(signal, info, context);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // Delivered when the handler returns (the signal is blocked while it runs).
  raise(signal);
}

}  // namespace

bool installFatalSignalHandler(FatalSignalCallback callback) {
  gCallback.store(callback);
  stack_t stack{};
  stack.ss_sp = gAlternateStack;
  stack.ss_size = sizeof gAlternateStack;
  if (sigaltstack(&stack, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = &onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaddset(&action.sa_mask, s);  // one fault at a time on this thread
  bool ok = true;
  for (int s : kSignals) ok = sigaction(s, &action, nullptr) == 0 && ok;
  return ok;
}

void writeToStandardError(const char* text) {
  if (!text) return;
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t w = ::write(2, text, left);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    text += w;
    left -= static_cast<size_t>(w);
  }
}

}  // namespace platform::dbghelp

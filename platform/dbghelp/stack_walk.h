#pragma once
// Code addresses of the current thread's frames, by libunwind: from here, or
// from the context a signal handler was given (its first frame is then the
// faulting instruction itself). Safe inside a signal handler.
#include <cstddef>
#include <cstdint>

namespace platform::dbghelp {

// Writes at most `capacity` addresses, innermost first; returns how many.
// `signalContext` is the handler's third argument (a ucontext_t), or null
// for this thread where it stands (the first frame is this function's caller).
size_t captureFrames(const void* signalContext, uint64_t* out, size_t capacity);

}  // namespace platform::dbghelp

/*
 * Collects instruction addresses by stepping a libunwind cursor outward from a signal's context or
 * from the caller, until the buffer is full or no further frame is found.
 */
#include "platform/dbghelp/stack_walk.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <cstring>

namespace platform::dbghelp {

// Kept out of line because the path without a signal context skips exactly one frame.
__attribute__((noinline)) size_t captureFrames(const void* signalContext, uint64_t* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  unw_context_t context;
  unw_cursor_t cursor;
  if (signalContext) {
    // On this platform the unwinder's context is the signal's ucontext_t.
    static_assert(sizeof(unw_context_t) >= sizeof(ucontext_t));
    std::memcpy(&context, signalContext, sizeof(ucontext_t));
    // The flag marks the first address as the interrupted instruction, not a return address.
    if (unw_init_local2(&cursor, &context, UNW_INIT_SIGNAL_FRAME) != 0) return 0;
  } else {
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return 0;
    if (unw_step(&cursor) <= 0) return 0;  // this function's own frame
  }
  size_t n = 0;
  do {
    unw_word_t ip = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0) break;
    out[n++] = static_cast<uint64_t>(ip);
  } while (n < capacity && unw_step(&cursor) > 0);
  return n;
}

}  // namespace platform::dbghelp

/*
 * Passes each marked name straight to one process-wide hook, or drops it while none is set.
 */
#include "platform/d3d9/gl_d3d9.h"

namespace platform::d3d9 {

namespace {
void (*gFramePassHook)(const char*) = nullptr;
}  // namespace

// Replaces any earlier hook; null turns marking off.
void setFramePassHook(void (*hook)(const char* name)) { gFramePassHook = hook; }

void markFramePass(const char* name) {
  if (gFramePassHook) gFramePassHook(name);
}

}  // namespace platform::d3d9

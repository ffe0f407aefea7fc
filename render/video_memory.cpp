#include "render/video_memory.h"

namespace render {

// The adapter is not asked yet: a fixed 64 MB stands in, enough for the
// highest detection preset, until the device statistics read the real amount.
uint32_t queryLocalVideoMemory() { return 64u << 20; }

}  // namespace render

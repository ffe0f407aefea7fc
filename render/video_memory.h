#pragma once
// The local video memory of the display adapter.
#include <cstdint>

namespace render {

// Total local video memory in bytes, asked of DirectDraw through the system
// layer; 0 (and a log line) when it cannot be read.
uint32_t queryLocalVideoMemory();

}  // namespace render

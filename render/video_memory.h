#pragma once
// The local video memory of the display adapter.
#include <cstdint>

namespace render {

// Total local video memory in bytes, 0 when it cannot be read.
uint32_t queryLocalVideoMemory();

}  // namespace render

#pragma once
// The virtual key and shift state that type a character on the US layout.
#include <cstdint>

namespace platform {

// Low byte the virtual key, high byte the shift state (1 shift, 2 ctrl);
// -1 for a character no key types.
int16_t vkKeyScan(char16_t ch);

}  // namespace platform

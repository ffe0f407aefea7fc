#pragma once
#include <cstdint>

namespace app {

// The installed DirectX version as major << 16 | minor << 8 | letter (a = 1).
bool getDirectXVersion(uint32_t* version);

}  // namespace app

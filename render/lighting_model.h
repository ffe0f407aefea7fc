#pragma once
// The lighting model switch of the console and of game start.
#include <cstdint>

namespace render {

// Switches the lighting model when the renderer can run it: the key, the
// display settings, then the device listeners; false when refused.
bool setLightingModel(int32_t model);

}  // namespace render

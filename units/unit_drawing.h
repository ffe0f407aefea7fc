#pragma once
// The pieces of a unit's per-frame draw that do not need a renderer: the
// draw matrix by mode, the death marker's size, the torch flicker, and the
// drawer the meshes reach attached units through.
#include <cstdint>

#include "platform/d3dx/d3dx_math.h"

namespace units {

class Unit;

inline constexpr int32_t kDrawAtWorld = -1;
inline constexpr int32_t kDrawUnderCaller = -2;

// The matrix the unit is drawn with in the mode (see Unit::drawUnit); every
// mode but -1 stores it as the unit's attachment matrix.
platform::d3dx::Matrix unitDrawMatrix(Unit& unit, const float* callerMatrix, int32_t mode);

// The second marker's billboard {height, half width, alpha} at a health
// ratio; false at 0.51 and above, where it is not drawn.
bool deathMarkerSize(float healthRatio, float out[3]);

// The factor a torch's light colour takes at its flicker phase 0..1.
float torchFlickerScale(float phase);
// Unit types whose light flickers.
bool isTorchType(int32_t unitTypeId);

// The unit table's drawer of units at bones; null removes it.
void installUnitAttachmentDrawer();

}  // namespace units

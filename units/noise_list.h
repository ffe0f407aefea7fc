#pragma once
// The noise list that units hear. Attacks, projectiles and damage report
// their noises through emitNoise, which records nothing in this program, so
// the list stays empty.
#include <cstdint>

#include "core/ptr_array.h"

namespace units {

struct NoiseEvent {
  float strength = 0.0f;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint32_t sourceUnit = 0xFFFFFFFFu;
  uint32_t roomIndex = 0xFFFFFFFFu;
};

using NoiseList = core::PtrArray<NoiseEvent>;

NoiseList& gNoiseList();
void emitNoise(float strength, float x, float y, float z, uint32_t sourceUnit, uint32_t roomIndex);
// Game reset: frees the list's storage.
void clearNoiseList();

}  // namespace units

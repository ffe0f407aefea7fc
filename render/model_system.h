#pragma once
// Start, reset and shutdown of the model runtime, the visual manager, the
// prop model registry and the particle pool.
#include <cstdint>

namespace render {

bool initModelSystem();
void releaseSharedGrannyPose();

// Game start and reset of the visuals.
void startVisualSystem();
void resetVisualSystem();
// Empties the visual manager's lists (game reset and shutdown).
void clearVisualManager();
// After the device was re-created: every effect instance rebuilds from its definition.
bool reinitEffectInstances(bool callHook);

// Game start and reset of the prop models.
void initPropModelRegistry();
void clearPropModelRegistry();
// The id of the prop model of that name (letter case ignored); a new name
// gets the next id, counted from 1 and never reset, not even by a reset.
int32_t findOrAddPropModel(const char16_t* name);

// Game start and reset of the particle pool.
void startParticlePool();
void clearParticlePool();

}  // namespace render

#pragma once
// Start, reset and shutdown of the model runtime, the visual manager, the
// prop model registry and the particle pool.
#include <cstdint>

#include "render/prop_model_registry.h"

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

// Game start and reset of the particle pool.
void startParticlePool();
void clearParticlePool();

}  // namespace render

#pragma once

namespace render {

bool initModelSystem();
void releaseSharedGrannyPose();
void clearVisualManager();
// After the device was re-created: every effect instance rebuilds from its definition.
bool reinitEffectInstances(bool callHook);

}  // namespace render

#include "render/model_system.h"

#include "core/call_trace.h"

namespace render {

// No models or visuals are loaded until the model runtime lands.
bool initModelSystem() { return true; }
void releaseSharedGrannyPose() {}
void clearVisualManager() {}
bool reinitEffectInstances(bool callHook) {
  core::recordCallf("reinitEffectInstances %d", callHook ? 1 : 0);
  return true;
}

}  // namespace render

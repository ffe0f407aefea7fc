#include "render/model_system.h"

#include "core/call_trace.h"

namespace render {

// No models, visuals, props or particles exist until their runtime lands;
// until then game start and reset are recorded.
bool initModelSystem() { return true; }
void releaseSharedGrannyPose() {}
void startVisualSystem() { core::recordCall("startVisualSystem"); }
void resetVisualSystem() { core::recordCall("resetVisualSystem"); }
void clearVisualManager() { core::recordCall("clearVisualManager"); }
void initPropModelRegistry() { core::recordCall("initPropModelRegistry"); }
void clearPropModelRegistry() { core::recordCall("clearPropModelRegistry"); }
void startParticlePool() { core::recordCall("startParticlePool"); }
void clearParticlePool() { core::recordCall("clearParticlePool"); }
bool reinitEffectInstances(bool callHook) {
  core::recordCallf("reinitEffectInstances %d", callHook ? 1 : 0);
  return true;
}

}  // namespace render

#include "render/model_system.h"

#include "core/call_trace.h"
#include "platform/granny/granny.h"
#include "render/model.h"

namespace render {

// The animation system needs nothing at start-up; the shared pose is made
// by the first skinned model that needs one.
bool initModelSystem() { return true; }

void releaseSharedGrannyPose() {
  AnimationSystem& system = gAnimationSystem();
  if (system.sharedLocalPose) platform::granny::GrannyFreeLocalPose(system.sharedLocalPose);
  system.sharedLocalPose = nullptr;
}

// The visual models need nothing at game start or reset (the manager is
// emptied by clearVisualManager); the steps are named on the call trace.
void startVisualSystem() { core::recordCall("startVisualSystem"); }
void resetVisualSystem() { core::recordCall("resetVisualSystem"); }

}  // namespace render

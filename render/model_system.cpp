#include "render/model_system.h"

#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/text_helpers.h"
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

// The prop models have no runtime yet: their game
// start and reset are recorded.
void initPropModelRegistry() { core::recordCall("initPropModelRegistry"); }

namespace {
// Until prop meshes load, a prop model is its name and id.
struct PropModelName {
  std::u16string name;
  int32_t id;
};
std::vector<PropModelName> gPropModels;
int32_t gPropModelIds = 0;
}  // namespace

void clearPropModelRegistry() {
  core::recordCall("clearPropModelRegistry");
  gPropModels.clear();
}

int32_t findOrAddPropModel(const char16_t* name) {
  const char16_t* text = name ? name : u"";
  for (const PropModelName& model : gPropModels) {
    if (core::equalNoCase(model.name.c_str(), text)) return model.id;
  }
  gPropModels.push_back({text, ++gPropModelIds});
  return gPropModels.back().id;
}

}  // namespace render

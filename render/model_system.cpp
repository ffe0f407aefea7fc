#include "render/model_system.h"

namespace render {

// No models or visuals are loaded until the model runtime lands.
bool initModelSystem() { return true; }
void releaseSharedGrannyPose() {}
void clearVisualManager() {}

}  // namespace render

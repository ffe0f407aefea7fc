#pragma once

namespace render {

bool initModelSystem();
void releaseSharedGrannyPose();
void clearVisualManager();

}  // namespace render

#include "render/model.h"

namespace render {

Model::~Model() = default;

Model* AnimationSystem::createModel(int32_t kind) {
  if (kind < kGrannyModel || kind > kIkModel || !maker_) return nullptr;
  return maker_(kind);
}

AnimationSystem& gAnimationSystem() {
  static AnimationSystem system;
  return system;
}

}  // namespace render

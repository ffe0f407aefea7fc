/*
 * Wraps a visual from the visual manager as an effect that can be drawn, switched on and off, and
 * released. Emission rates apply only to visuals that are particle systems, found by a cast;
 * others report intensity 0 and ignore the switch. The wrapper gives its visual back on
 * destruction.
 */
#include "render/particle_system.h"
#include "render/visual_manager.h"
#include "units/unit_fields.h"

namespace units {
namespace {

// Other makers may stand in for kind 3, so the kind alone does not say.
render::ParticleSystem* particlesOf(render::Visual* visual) { return dynamic_cast<render::ParticleSystem*>(visual); }

}  // namespace

EffectInstance::~EffectInstance() {
  if (visual) render::gVisualManager().releaseEffectInstance(&visual);
}

float EffectInstance::intensity() const {
  const render::ParticleSystem* system = particlesOf(visual);
  return system ? system->settings.particlesPerSecond : 0.0f;
}

// Switching on restores the rate from particlesPerSecondCopy, which switching off leaves
// untouched.
void EffectInstance::setEmission(bool on) {
  if (render::ParticleSystem* system = particlesOf(visual)) {
    system->settings.particlesPerSecond = on ? system->settings.particlesPerSecondCopy : 0.0f;
  }
}

void EffectInstance::draw(const float* worldMatrix) {
  if (visual) visual->updateVisual(worldMatrix, 0);
}

void releaseEffectInstance(EffectInstance*& holder) {
  delete holder;
  holder = nullptr;
}

EffectInstance* createEffectInstance(int32_t kind, const char16_t* fileName, const core::Vector3& position) {
  render::Visual* visual = render::gVisualManager().createEffectInstance(-1, -1, kind, fileName);
  if (!visual) return nullptr;
  // The emitter starts where the effect stands.
  if (render::ParticleSystem* system = particlesOf(visual)) {
    const float at[3] = {position.x, position.y, position.z};
    // Both positions are set, so the emitter does not seem to have moved here from elsewhere.
    for (int i = 0; i < 3; ++i) system->previousEmitter[i] = system->emitter[i] = at[i];
  }
  return new EffectInstance(visual);
}

}  // namespace units

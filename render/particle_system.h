#pragma once
// Particle systems: the emitter visual (effect kind 3) whose settings come
// from a ".prt" file in the particles folder. Each update moves the emitter
// to the given position, ages and moves the particles, emits new ones at a
// steady rate on the game clock and hands the live ones to the renderer.
#include <cstdint>

#include "core/ptr_array.h"
#include "render/particle.h"
#include "render/visual.h"

namespace render {

// What a ".prt" file sets; the constructor leaves every value 0.
struct ParticleSettings {
  float colorStart[4] = {0, 0, 0, 1};
  float colorVariance[4] = {0, 0, 0, 1};
  float colorEnd[4] = {0, 0, 0, 1};
  float alphaStart = 0, alphaVariance = 0, alphaEnd = 0;
  float sizeStart = 0, sizeVariance = 0, sizeEnd = 0;
  float speed = 0, speedVariance = 0;
  float theta = 0;  // cone half-angle around the up axis, degrees
  float life = 0, lifeVariance = 0;
  float gravityStart = 0, gravityVariance = 0, gravityEnd = 0;  // multiples of 9.8 m/s^2 downward
  float particlesPerSecond = 0, particlesPerSecondCopy = 0;
  uint8_t isMoving = 0, isAttractive = 0, isColliding = 0;
};

class ParticleSystem : public Visual {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  bool initVisual(const char16_t* fileName, int32_t parameterA, int32_t parameterB) override;
  bool loadVisual(bool full) override;
  bool isVisualLoaded() override { return true; }
  void setVisualClock(int32_t, float) override {}
  void playVisualAnimation(int32_t, float, float) override {}
  void stopVisualAnimation(int32_t, float) override {}
  void setVisualAnimationFile(int32_t, const char16_t*) override {}
  void sampleVisualAnimations() override {}
  bool visualHasAnimation(int32_t) override { return true; }
  bool drawVisual(const float* worldMatrix, ExtentBoxList* boxes, BoneBoxList* boneBoxes, const float* sceneColour,
                  const float* unitColour, int32_t ignored, AttachmentList* attachments, TextureHandle textureOverride,
                  int32_t roomId, int32_t value, bool update) override;
  bool drawVisualDecals(const float*, int32_t, AttachmentList*) override { return true; }
  // Moves the emitter to the matrix's translation, updates and draws.
  bool updateVisual(const float* worldMatrix, int32_t drawValue) override;
  void setVisualMoveDistance(int32_t, float distance) override { animationSpeed = distance; }
  void setVisualAnimationLoop(int32_t, bool) override {}
  float visualMoveDistance(int32_t) override { return animationSpeed; }
  float visualAnimationDuration(int32_t) override { return 0.0f; }
  ExtentBoxList* visualExtentBoxes() override { return &boxes; }
  void collectVisualExtentBoxes(ExtentBoxList* out, BoneBoxList* boneBoxes, const float* worldMatrix) override;
  int32_t visualDecalCount() override { return 1; }
  int32_t visualParticleCount() override { return static_cast<int32_t>(liveCount); }
  bool visualColor(float* rgba) override;
  void visualTexture(TextureHandle* out) override;
  AnimationMarker* visualAnimationSlot(int32_t) override { return nullptr; }
  void setVisualAnimationMarker(int32_t, int32_t, float) override {}
  // The slot this kind adds to the table; it does nothing.
  virtual void particleSystemHook(int32_t) {}

  // ---- state ----
  float animationSpeed = 1.0f;
  ExtentBoxList boxes;
  uint32_t liveCount = 0;
  ParticleSettings settings;
  TextureHandle texture = -1;  // owned
  float previousEmitter[3] = {};
  float emitter[3] = {};
  float lastUpdateTime = 0.0f;  // game seconds
  float emissionRemainder = 0.0f;
  float area = 0.0f;                       // side of the square emission area in x and z
  float emissionHeight = 0.0f;             // height of the emission range in y
  core::PtrArray<Particle> particles{16};  // in emission order
  char16_t fileName[260] = {};

 protected:
  void releaseVisual() override;
};

// Resets the system and reads its file; false (and no settings read) when
// the file cannot be opened. Malformed and unknown lines are reported and
// reading goes on.
bool readParticleFile(ParticleSystem& system);
// One step on the game clock: ages and moves every particle, drops the dead
// and emits the new ones at the previous emitter position.
void updateParticleSystem(ParticleSystem& system);
// Ages and moves one particle by dt seconds; false when it died.
bool updateParticle(Particle& particle, const ParticleSystem& system, float dt);

// The maker the visual manager uses for effect kind 3.
Visual* makeParticleSystem();

}  // namespace render

#pragma once
// Visuals: the drawable part of a unit or of a free-standing effect. A mesh
// visual (kind 1) draws a model with its animations, a pillar visual (kind 2)
// a procedural decoration, a particle system (kind 3) an emitter. Visuals are
// made only as effect instances through the visual manager.
#include <cstdint>

#include "core/ptr_array.h"
#include "render/extent_box.h"
#include "render/model.h"
#include "render/renderer_types.h"
#include "render/replace_pair.h"

namespace render {

enum VisualKind : int32_t {
  kBaseVisual = 0,
  kMeshVisual = 1,
  kPillarVisual = 2,
  kParticleSystem = 3,
};

struct Decal {
  int32_t type = 0;            // 1 floor, 2 ceiling, 3 back
  TextureHandle texture = -1;  // owned
  float offset[3] = {0.0f, 0.0f, 0.0f};
};

// What a unit has attached to the bones of its visual; read by the mesh visual.
struct AttachmentList;

class Visual {
 public:
  Visual() = default;
  Visual(const Visual&) = delete;
  Visual& operator=(const Visual&) = delete;
  virtual ~Visual();

  // ---- operations, in the order of the dispatch table ----

  // Runs the kind's clean-up and destroyVisual; with bit 0 of flags the object is freed too.
  virtual void deleteVisual(uint32_t flags);
  // A null or empty name rebuilds from the current definition.
  virtual bool initVisual(const char16_t* name, int32_t parameterA, int32_t parameterB) = 0;
  virtual bool loadVisual(bool full) = 0;
  virtual bool isVisualLoaded() = 0;
  virtual void emptyVirtualHook() {}
  virtual void setVisualClock(int32_t slot, float clock) = 0;
  virtual void playVisualAnimation(int32_t slot, float easeIn, float value) = 0;
  virtual void stopVisualAnimation(int32_t slot, float easeOut) = 0;
  virtual void setVisualAnimationFile(int32_t slot, const char16_t* fileName) = 0;
  virtual void sampleVisualAnimations() = 0;
  virtual bool visualHasAnimation(int32_t slot) = 0;
  virtual bool drawVisual(const float* worldMatrix, ExtentBoxList* boxes, BoneBoxList* boneBoxes,
                          const float* sceneColour, const float* unitColour, int32_t ignored,
                          AttachmentList* attachments, TextureHandle textureOverride, int32_t roomId, int32_t value,
                          bool update) = 0;
  virtual bool drawVisualDecals(const float* worldMatrix, int32_t placement, AttachmentList* attachments) = 0;
  virtual bool updateVisual(const float*, int32_t) { return false; }
  virtual void setVisualMoveDistance(int32_t slot, float distance) = 0;
  virtual void setVisualAnimationLoop(int32_t slot, bool loop) = 0;
  virtual float visualMoveDistance(int32_t slot) = 0;
  virtual float visualAnimationDuration(int32_t slot) = 0;
  virtual ExtentBoxList* visualExtentBoxes() = 0;
  virtual void collectVisualExtentBoxes(ExtentBoxList* boxes, BoneBoxList* boneBoxes, const float* worldMatrix) = 0;
  virtual int32_t findVisualBoneById(int32_t, int32_t) { return -1; }
  virtual int32_t findVisualBone(const char16_t*, int32_t) { return -1; }
  virtual void logVisualBones() {}
  virtual int32_t countVisualBonesWithPrefix(const char16_t*) { return -1; }
  virtual int32_t visualDecalCount() { return static_cast<int32_t>(decals.count); }
  virtual int32_t visualParticleCount() { return 0; }
  virtual bool visualColor(float* rgba) = 0;
  virtual void visualTexture(TextureHandle* out) = 0;
  virtual AnimationMarker* visualAnimationSlot(int32_t slot) = 0;
  virtual void setVisualAnimationMarker(int32_t slot, int32_t eventId, float fraction) = 0;

  // ---- state ----
  uint16_t valueA = 1;
  uint16_t valueB = 1;
  uint8_t animated = 0;
  uint8_t player = 0;
  uint8_t blended = 0;
  float clock = 0.0f;
  int32_t visualKind = kBaseVisual;
  char16_t* name = nullptr;  // owned; null until initVisual
  ReplaceList replaces{16};
  core::GrowArray<Decal> decals{16};

 protected:
  // The kind's own clean-up, run by deleteVisual before destroyVisual.
  virtual void releaseVisual() {}
};

// The base part of destruction: the name, every replace pair with its texts,
// the texture of every decal (through the texture manager) and the arrays.
void destroyVisual(Visual& visual);
// Replaces the visual's name with a copy (null clears it).
void setVisualName(Visual& visual, const char16_t* name);

// A visual that holds nothing and draws nothing: the kinds whose issues have
// not landed answer as this.
class InertVisual : public Visual {
 public:
  explicit InertVisual(int32_t kind) { visualKind = kind; }
  bool initVisual(const char16_t* name, int32_t, int32_t) override;
  bool loadVisual(bool) override { return loaded = true; }
  bool isVisualLoaded() override { return loaded; }
  void setVisualClock(int32_t, float c) override { clock = c; }
  void playVisualAnimation(int32_t, float, float) override {}
  void stopVisualAnimation(int32_t, float) override {}
  void setVisualAnimationFile(int32_t, const char16_t*) override {}
  void sampleVisualAnimations() override {}
  bool visualHasAnimation(int32_t) override { return false; }
  bool drawVisual(const float*, ExtentBoxList* boxes, BoneBoxList*, const float*, const float*, int32_t,
                  AttachmentList*, TextureHandle, int32_t, int32_t, bool) override;
  bool drawVisualDecals(const float*, int32_t, AttachmentList*) override { return true; }
  void setVisualMoveDistance(int32_t, float) override {}
  void setVisualAnimationLoop(int32_t, bool) override {}
  float visualMoveDistance(int32_t) override { return 0.0f; }
  float visualAnimationDuration(int32_t) override { return 0.0f; }
  ExtentBoxList* visualExtentBoxes() override { return &boxes_; }
  void collectVisualExtentBoxes(ExtentBoxList* boxes, BoneBoxList*, const float*) override;
  // Pillars have no decals and particle systems answer one; the mesh kind counts its own.
  int32_t visualDecalCount() override {
    if (visualKind == kPillarVisual) return 0;
    return visualKind == kParticleSystem ? 1 : Visual::visualDecalCount();
  }
  bool visualColor(float* rgba) override;
  void visualTexture(TextureHandle* out) override {
    if (out) *out = -1;
  }
  AnimationMarker* visualAnimationSlot(int32_t) override { return nullptr; }
  void setVisualAnimationMarker(int32_t, int32_t, float) override {}

  bool loaded = false;

 private:
  ExtentBoxList boxes_;
};

}  // namespace render

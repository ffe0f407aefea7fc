#pragma once
// The mesh visual (effect kind 1): a model file (".gr2", ".ase" or a legged
// "_IK" model) loaded on first use, animated through the 37 slots, drawn
// under a world matrix with units attached to its bones, and a second pass
// that lays the visual's decals around its boxes.
#include <cstdint>

#include "render/extent_box.h"
#include "render/visual.h"

namespace core {
struct DataFileRef;
}

namespace render {

class Model;

// What a missing mesh is replaced with.
inline constexpr char16_t kFallbackMeshName[] = u"swordlong.gr2";

class MeshVisual : public Visual {
 public:
  MeshVisual() { visualKind = kMeshVisual; }
  ~MeshVisual() override;

  // A name selects the model by its file name; a null or empty one makes the
  // model again from the kept name and loads it again on next use. True.
  bool initVisual(const char16_t* name, int32_t parameterA, int32_t parameterB) override;
  bool loadVisual(bool full) override;
  bool isVisualLoaded() override { return loaded != 0; }
  void setVisualClock(int32_t slot, float clock) override;
  void playVisualAnimation(int32_t slot, float easeIn, float value) override;
  void stopVisualAnimation(int32_t slot, float easeOut) override;
  void setVisualAnimationFile(int32_t slot, const char16_t* fileName) override;
  void sampleVisualAnimations() override;
  bool visualHasAnimation(int32_t slot) override;
  bool drawVisual(const float* worldMatrix, ExtentBoxList* boxes, BoneBoxList* boneBoxes, const float* sceneColour,
                  const float* unitColour, int32_t ignored, AttachmentList* attachments, TextureHandle textureOverride,
                  int32_t roomId, int32_t value, bool update) override;
  bool drawVisualDecals(const float* worldMatrix, int32_t placement, AttachmentList* attachments) override;
  void setVisualMoveDistance(int32_t slot, float distance) override;
  void setVisualAnimationLoop(int32_t slot, bool loop) override;
  float visualMoveDistance(int32_t slot) override;
  float visualAnimationDuration(int32_t slot) override;
  ExtentBoxList* visualExtentBoxes() override { return &ownBoxes; }
  void collectVisualExtentBoxes(ExtentBoxList* boxes, BoneBoxList* boneBoxes, const float* worldMatrix) override;
  int32_t findVisualBoneById(int32_t boneId, int32_t n) override;
  int32_t findVisualBone(const char16_t* name, int32_t n) override;
  void logVisualBones() override;
  int32_t countVisualBonesWithPrefix(const char16_t* name) override;
  int32_t visualParticleCount() override { return 0; }
  bool visualColor(float* rgba) override;
  void visualTexture(TextureHandle* out) override;
  AnimationMarker* visualAnimationSlot(int32_t slot) override;
  void setVisualAnimationMarker(int32_t slot, int32_t eventId, float fraction) override;

  uint8_t loaded = 0;
  float lastClock = -1.0f;
  Model* model = nullptr;  // owned; null when the name selects no model
  // Model space after a full load, or the world-space boxes of the draw that loaded the visual.
  ExtentBoxList ownBoxes;
  ExtentBoxList decalBoxes;               // model space, filled by the first decal pass
  core::DataFileRef* meshFile = nullptr;  // owned until destruction

 protected:
  void releaseVisual() override;

 private:
  void makeModel();
  void destroyModel();
};

// The maker the visual manager uses for kind 1.
Visual* makeMeshVisual();

}  // namespace render

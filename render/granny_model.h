#pragma once
// Models of ".gr2" files through the skinned-model runtime: skinned
// characters with animations and rigid props. Each model of the file is a
// part with its own instance, world pose and per-slot animation controls;
// each mesh of a part is deformed into the renderer's shared dynamic mesh
// per draw, or, when rigid, lives in a static renderer mesh filled once.
// Bones are counted over the bone bindings of every mesh of every part.
#include <cstdint>

#include "core/id_array.h"
#include "core/ptr_array.h"
#include "render/model.h"

namespace platform::granny {
struct granny_file;
struct granny_mesh;
struct granny_model_instance;
struct granny_world_pose;
struct granny_mesh_binding;
struct granny_mesh_deformer;
struct granny_control;
}  // namespace platform::granny

namespace render {

// One mesh binding of a part's model.
struct GrannyMeshRecord {
  const platform::granny::granny_mesh* mesh = nullptr;
  platform::granny::granny_mesh_binding* binding = nullptr;
  platform::granny::granny_mesh_deformer* deformer = nullptr;  // none for rigid meshes
  // The static mesh of a rigid record, or the shared dynamic mesh a deformed one was last written to.
  int32_t rendererMesh = -1;
  core::IdArray textures{16};  // one owned reference per material binding
  uint8_t rigid = 0;
  uint8_t blended = 0;
};

// A part's animation state of one slot.
struct GrannySlotRecord {
  uint8_t loop = 1;
  platform::granny::granny_file* file = nullptr;  // this part's copy of the animation
  platform::granny::granny_control* control = nullptr;
  core::DataFileRef* fileRef = nullptr;
  float duration = 0.0f;
  float moveDistance = 2.5f;
};

// One model of the file.
struct GrannyModelPart {
  platform::granny::granny_model_instance* instance = nullptr;
  platform::granny::granny_world_pose* worldPose = nullptr;
  int32_t boneCount = 0;
  core::PtrArray<GrannyMeshRecord> meshes{16};
  GrannySlotRecord slots[kAnimationSlotCount];
};

class GrannyModel : public Model {
 public:
  GrannyModel();
  ~GrannyModel() override;

  bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices, uint32_t* indexCount,
                    uint16_t** indices, float box[6]) override;
  bool loadModel(const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces, uint16_t valueB,
                 uint16_t valueA, bool animated, bool player) override;
  bool setAnimationClock(int32_t slot, float clock) override;
  void playAnimation(int32_t slot, float easeIn, float ignored) override;
  void stopAnimation(int32_t slot, float easeOut) override;
  void setAnimationFile(int32_t slot, const char16_t* fileName) override;
  AnimationMarker* animationSlotRecord(int32_t slot) override;
  void setAnimationMarker(int32_t slot, int32_t eventId, float fraction) override;
  void loadAnimation(int32_t slot) override;
  void setAnimationMoveDistance(int32_t slot, float distance) override;
  void setAnimationLoop(int32_t slot, bool loop) override;
  float animationMoveDistance(int32_t slot) override;
  float animationDuration(int32_t slot) override;
  void sampleAnimations() override;
  bool hasAnimation(int32_t slot) override;
  bool drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                 TextureHandle textureOverride, int32_t roomId, int32_t ignored, bool update) override;
  int32_t findBoneById(int32_t boneId, int32_t n) override;
  int32_t findBone(const char16_t* name, int32_t n) override;
  int32_t countBonesWithPrefix(const char16_t* name) override;
  bool collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) override;
  void logBones() override;
  const float* boneWorldMatrix(int32_t index) override;
  bool materialColor(float* rgba) override;
  void firstMaterialTexture(TextureHandle* out) override;

  const core::PtrArray<GrannyModelPart>& parts() const { return parts_; }
  bool blended() const { return blended_ != 0; }

 protected:
  void releaseModel() override;

 private:
  void setUpMeshRecord(GrannyMeshRecord& record, const platform::granny::granny_mesh* mesh,
                       platform::granny::granny_model_instance* instance, const ReplaceList* replaces, bool animated);
  bool drawMeshRecord(GrannyMeshRecord& record, const float* composite, const float* worldMatrix,
                      const float* sceneColour, const float* unitColour, TextureHandle textureOverride);
  // Calls the visitor with (part, record, binding index in its mesh, overall index) for
  // every bone binding in the overall order until it answers true.
  template <class Visit>
  void forEachBone(Visit&& visit);

  platform::granny::granny_file* file_ = nullptr;
  core::PtrArray<GrannyModelPart> parts_{16};
  uint8_t blended_ = 0;
  char16_t animationFiles_[kAnimationSlotCount][kAnimationFileUnits] = {};
  AnimationMarker markers_[kAnimationSlotCount][kAnimationEventCount];
};

}  // namespace render

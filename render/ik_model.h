#pragma once
// The legged creature (model kind 2): a pyramid body and six legs of four
// segments each, drawn without a mesh file. The feet stay planted where they
// last stepped and step one after another on a 0.3-second gait; each knee is
// placed by a closed-form two-bone solution. All geometry is rebuilt in world
// space into one renderer mesh.
#include <cstdint>

#include "render/model.h"

namespace render {

// The game's frame time in seconds, and the floor height of a room of the
// current dungeon instance at (x, z) (false when there is none: the feet
// then land on y = 0). The world installs both; without them frames take no
// time and every floor is at 0.
using IkFrameTimeSource = float (*)();
using IkFloorHeightSource = bool (*)(int32_t roomId, float x, float z, float* height);
void installIkModelWorld(IkFrameTimeSource frameTime, IkFloorHeightSource floorHeight);

class IkModel : public Model {
 public:
  static constexpr int32_t kLegCount = 6;
  static constexpr uint32_t kMaxVertices = 161;
  static constexpr uint32_t kMaxIndices = 966;
  static constexpr float kGaitPeriod = 0.3f;
  static constexpr float kMaxReach = 2.97f;

  IkModel() = default;
  ~IkModel() override;

  bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices, uint32_t* indexCount,
                    uint16_t** indices, float box[6]) override;
  bool loadModel(const core::DataFileRef*, uint8_t*, const ReplaceList*, uint16_t, uint16_t, bool, bool) override {
    gaitClock_ = 0.0f;
    return true;
  }
  bool setAnimationClock(int32_t, float clock) override {
    gaitClock_ = clock;
    return true;
  }
  void playAnimation(int32_t, float, float) override {}
  void stopAnimation(int32_t, float) override {}
  void setAnimationFile(int32_t, const char16_t*) override {}
  AnimationMarker* animationSlotRecord(int32_t) override { return nullptr; }
  void setAnimationMarker(int32_t, int32_t, float) override {}
  void loadAnimation(int32_t) override {}
  void setAnimationMoveDistance(int32_t, float) override {}
  void setAnimationLoop(int32_t, bool) override {}
  float animationMoveDistance(int32_t) override { return 1.0f; }
  float animationDuration(int32_t) override { return 1.0f; }
  void sampleAnimations() override {}
  bool hasAnimation(int32_t) override { return true; }
  bool drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                 TextureHandle textureOverride, int32_t roomId, int32_t ignored, bool update) override;
  int32_t findBoneById(int32_t, int32_t) override { return 0; }
  int32_t findBone(const char16_t*, int32_t) override { return 0; }
  int32_t countBonesWithPrefix(const char16_t*) override { return 0; }
  bool collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) override;
  void logBones() override {}
  const float* boneWorldMatrix(int32_t) override { return nullptr; }
  bool materialColor(float*) override { return true; }
  void firstMaterialTexture(TextureHandle* out) override {
    if (out) *out = -1;
  }

  float gaitClock() const { return gaitClock_; }
  int32_t rendererMesh() const { return mesh_; }
  // Where leg i's foot was planted; meaningful once the leg was drawn.
  const float* footPosition(int32_t leg) const { return feet_[leg]; }

 protected:
  // Gives the renderer mesh back.
  void releaseModel() override;

 private:
  bool rebuild(const float* worldMatrix, int32_t roomId);

  AnimationSlot slots_[kAnimationSlotCount];  // kept for the interface, never drawn
  int32_t mesh_ = -1;
  int32_t firstIndex_ = 0;
  int32_t vertexCount_ = 0;
  int32_t triangleCount_ = 0;
  float feet_[kLegCount][3] = {};
  bool feetPlaced_ = false;  // until the first draw the feet stand at their rest points
  float gaitClock_ = 0.0f;
};

}  // namespace render

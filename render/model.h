#pragma once
// Models: the drawable, possibly animated geometry behind mesh visuals and
// prop meshes. Skinned models (kind 0), ASCII-scene meshes (kind 1) and
// procedural legged creatures (kind 2) share one interface with 37 animation
// slots of 11 event markers each, and the bone table that names attachment
// points. Slot -1 means none and is accepted wherever a slot is taken.
#include <cstdint>

#include "core/ptr_array.h"
#include "render/renderer_types.h"
#include "render/replace_pair.h"
#include "render/vertex_formats.h"

namespace core {
struct DataFileRef;
}
namespace platform::granny {
struct granny_local_pose;
}

namespace render {

struct ExtentBoxList;

enum ModelKind : int32_t {
  kNoModel = -1,
  kGrannyModel = 0,
  kAseModel = 1,
  kIkModel = 2,
};

constexpr int32_t kAnimationSlotCount = 37;
constexpr int32_t kAnimationEventCount = 11;
constexpr uint32_t kAnimationFileUnits = 260;

// Display name of a slot: "Error!" for -1, "undecoded animation" outside -1..36.
const char16_t* animationSlotName(int32_t slot);
// The base animations 0..9, one above the slot ids ("Error!", "Idle", ...).
const char16_t* animationName(int32_t id);
// The ".vis" block keyword of a slot (compared without regard to case); null outside 0..36.
const char16_t* animationSlotKeyword(int32_t slot);
// The slot whose keyword equals the word without regard to case; -1 when none.
int32_t animationSlotFromKeyword(const char16_t* word);
// Event names 0..9 ("leftFootDown" ...); null for 10 and outside.
const char16_t* animationEventName(int32_t id);
int32_t animationEventFromName(const char16_t* name);

struct AnimationMarker {
  float fraction = -1.0f;  // of the duration; -1 = the event is not used
  float time = -1.0f;      // seconds; -1 until the animation has been started once
  uint8_t fired = 0;       // the unit code sets and reads it
};

struct AnimationSlot {
  uint8_t loop = 1;
  float clock = 0.0f;
  float duration = 1.0f;
  float moveDistance = 2.5f;
  AnimationMarker markers[kAnimationEventCount];
  char16_t file[kAnimationFileUnits] = {};  // the slot has an animation when this is not empty
};

inline bool isAnimationSlot(int32_t slot) { return slot >= 0 && slot < kAnimationSlotCount; }

// The bone table: -1 "BoneError", 0..35 the rig's bones and named points.
constexpr int32_t kBoneTableSize = 37;
// The row whose name equals the name (cut to 127 bytes) without regard to case; -1 when none.
int32_t boneIdFromName(const char16_t* name);
// Null for an id without a row.
const char* boneNameById(int32_t boneId);

// One bone box of a unit: the caller's own data follows in its own record.
struct BoneBoxDef {
  uint8_t enabled = 0;
  uint8_t visible = 0;  // set when the box was placed this call
  float transformed[8][4] = {};
  float corners[8][3] = {};
};
using BoneBoxList = core::PtrArray<BoneBoxDef>;

// The eight model-space corners from a minimum and a maximum point (bit 0 of
// the corner index picks x's max, bit 1 y's, bit 2 z's).
void setBoxCorners(BoneBoxDef& box, const float* minPoint, const float* maxPoint);
// A visible box: its transformed corners once more through the matrix, a
// blue line between every pair of them (28 lines).
void drawDebugBox(const BoneBoxDef& box, const float* matrix);

// The model kind a mesh visual makes for a file: ".gr2" gives 0; otherwise a
// name holding "_IK" or "_ik" gives 2; otherwise ".ase" gives 1; else -1.
int32_t modelKindForFile(const char16_t* fileName);

class Model {
 public:
  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  virtual ~Model();

  // ---- operations, in the order of the dispatch table ----

  // Releases what the model holds; with bit 0 of flags the object is freed too.
  virtual void deleteModel(uint32_t flags);
  // The first mesh of the file as 32-byte vertices and 16-bit indices, with
  // its box (min xyz, max xyz). The caller owns the arrays (new[]).
  virtual bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices,
                            uint32_t* indexCount, uint16_t** indices, float box[6]) = 0;
  // Loads the file for drawing. Values a and b and the player flag are handed through.
  virtual bool loadModel(const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces, uint16_t valueB,
                         uint16_t valueA, bool animated, bool player) = 0;
  virtual bool setAnimationClock(int32_t slot, float clock) = 0;
  virtual void playAnimation(int32_t slot, float easeIn, float ignored) = 0;
  virtual void stopAnimation(int32_t slot, float easeOut) = 0;
  virtual void setAnimationFile(int32_t slot, const char16_t* fileName) = 0;
  // The slot's 11 markers; null for -1.
  virtual AnimationMarker* animationSlotRecord(int32_t slot) = 0;
  virtual void setAnimationMarker(int32_t slot, int32_t eventId, float fraction) = 0;
  virtual void loadAnimation(int32_t slot) = 0;
  virtual void setAnimationMoveDistance(int32_t slot, float distance) = 0;
  virtual void setAnimationLoop(int32_t slot, bool loop) = 0;
  virtual float animationMoveDistance(int32_t slot) = 0;
  virtual float animationDuration(int32_t slot) = 0;
  virtual void sampleAnimations() = 0;
  virtual bool hasAnimation(int32_t slot) = 0;
  // A texture override of -1 draws the model's own textures.
  virtual bool drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                         TextureHandle textureOverride, int32_t roomId, int32_t ignored, bool update) = 0;
  virtual int32_t findBoneById(int32_t boneId, int32_t n) = 0;
  virtual int32_t findBone(const char16_t* name, int32_t n) = 0;
  virtual int32_t countBonesWithPrefix(const char16_t* name) = 0;
  virtual bool collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) = 0;
  virtual void logBones() = 0;
  virtual const float* boneWorldMatrix(int32_t index) = 0;
  virtual bool materialColor(float* rgba) = 0;
  virtual void firstMaterialTexture(TextureHandle* out) = 0;
  // What a slot holds, for listings; null for a kind that keeps its slots
  // in a layout of its own, and outside 0..36.
  virtual const AnimationSlot* animationSlotSettings(int32_t) { return nullptr; }

 protected:
  // What deleteModel releases; kinds run it from their destructors too.
  virtual void releaseModel() {}
};

// A model that holds nothing: loads succeed with no mesh and draws draw
// nothing (tests build their own models on it).
class EmptyModel : public Model {
 public:
  bool loadMeshData(const core::DataFileRef*, uint32_t*, EntityVertex**, uint32_t*, uint16_t**, float*) override {
    return false;
  }
  bool loadModel(const core::DataFileRef*, uint8_t*, const ReplaceList*, uint16_t, uint16_t, bool, bool) override {
    return true;
  }
  bool setAnimationClock(int32_t, float) override { return true; }
  void playAnimation(int32_t, float, float) override {}
  void stopAnimation(int32_t, float) override {}
  void setAnimationFile(int32_t, const char16_t*) override {}
  AnimationMarker* animationSlotRecord(int32_t) override { return nullptr; }
  void setAnimationMarker(int32_t, int32_t, float) override {}
  void loadAnimation(int32_t) override {}
  void setAnimationMoveDistance(int32_t, float) override {}
  void setAnimationLoop(int32_t, bool) override {}
  float animationMoveDistance(int32_t) override { return 0.0f; }
  float animationDuration(int32_t) override { return 0.0f; }
  void sampleAnimations() override {}
  bool hasAnimation(int32_t) override { return false; }
  bool drawModel(const float*, const float*, const float*, TextureHandle, int32_t, int32_t, bool) override {
    return true;
  }
  int32_t findBoneById(int32_t, int32_t) override { return -1; }
  int32_t findBone(const char16_t*, int32_t) override { return -1; }
  int32_t countBonesWithPrefix(const char16_t*) override { return 0; }
  bool collectBoneBoxes(const float*, ExtentBoxList* list, BoneBoxList* boneBoxes) override;
  void logBones() override {}
  const float* boneWorldMatrix(int32_t) override { return nullptr; }
  // No mesh: (1, 0.5, 0, 1) and false.
  bool materialColor(float* rgba) override;
  void firstMaterialTexture(TextureHandle* out) override {
    if (out) *out = -1;
  }
};

// Makes the model of a kind in place of the built-in kinds; null for a kind it does not make.
using ModelMaker = Model* (*)(int32_t kind);

class AnimationSystem {
 public:
  // Kind 0 a skinned model, 1 an ASCII-scene model, 2 a legged creature;
  // any other kind, or a failed allocation, gives null. The caller owns the
  // model and destroys it with deleteModel.
  Model* createModel(int32_t kind);
  // Tests put their own models here; null restores the built-in kinds.
  void setModelMaker(ModelMaker maker) { maker_ = maker; }

  int32_t largestBoneCount = 0;
  platform::granny::granny_local_pose* sharedLocalPose = nullptr;  // shared by every skinned model

 private:
  ModelMaker maker_ = nullptr;
};

AnimationSystem& gAnimationSystem();

}  // namespace render

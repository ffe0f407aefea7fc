#pragma once
// The visual of a room's columns, crossbeams and rugs (kind 2). Pillars and
// beams take their sizes, style and texture from a column record of their
// room, a rug its texture from the file named after it. The mesh is built on
// first use and shared through the decoration mesh cache.
//
// The kind has one further one-argument operation that does nothing; the
// base table has no slot for it, so it is not declared.
#include <cstdint>

#include "render/extent_box.h"
#include "render/visual.h"

namespace geometry {

enum DecorShape : int32_t {
  kDecorPillar = 0,
  kDecorCrossbeam = 1,
  kDecorRug = 2,
};

enum DecorStyle : int32_t {
  kColumnSquare = 0,
  kColumnRound = 1,
  kColumnCross = 2,
  kColumnOctagonal = 3,
  kDecorRugStyle = 4,
};

class PillarVisual final : public render::Visual {
 public:
  PillarVisual() { visualKind = render::kPillarVisual; }
  ~PillarVisual() override;

  // initPillarVisual: the name, the room id and the column index.
  bool initVisual(const char16_t* name, int32_t roomId, int32_t columnIndex) override;
  // buildPillarVisual: the argument is not read.
  bool loadVisual(bool full) override;
  bool isVisualLoaded() override { return true; }
  void setVisualClock(int32_t, float) override {}
  void playVisualAnimation(int32_t, float, float) override {}
  void stopVisualAnimation(int32_t, float) override {}
  void setVisualAnimationFile(int32_t, const char16_t*) override {}
  void sampleVisualAnimations() override {}
  bool visualHasAnimation(int32_t) override { return true; }
  // drawPillarVisual: uses the matrix, the list, both colours and the texture override.
  bool drawVisual(const float* worldMatrix, render::ExtentBoxList* boxes, render::BoneBoxList* boneBoxes,
                  const float* sceneColour, const float* unitColour, int32_t ignored,
                  render::AttachmentList* attachments, render::TextureHandle textureOverride, int32_t roomId,
                  int32_t value, bool update) override;
  bool drawVisualDecals(const float*, int32_t, render::AttachmentList*) override { return true; }
  bool updateVisual(const float*, int32_t) override { return false; }
  // The animation speed: stored, and read back, nothing else.
  void setVisualMoveDistance(int32_t, float speed) override { animationSpeed = speed; }
  void setVisualAnimationLoop(int32_t, bool) override {}
  float visualMoveDistance(int32_t) override { return animationSpeed; }
  float visualAnimationDuration(int32_t) override { return 0.0f; }
  render::ExtentBoxList* visualExtentBoxes() override;
  void collectVisualExtentBoxes(render::ExtentBoxList* boxes, render::BoneBoxList*, const float*) override;
  int32_t findVisualBoneById(int32_t, int32_t) override { return -1; }
  int32_t findVisualBone(const char16_t*, int32_t) override { return -1; }
  void logVisualBones() override {}
  int32_t countVisualBonesWithPrefix(const char16_t*) override { return -1; }
  int32_t visualDecalCount() override { return 0; }
  int32_t visualParticleCount() override { return 0; }
  bool visualColor(float* rgba) override;
  void visualTexture(render::TextureHandle* out) override {
    if (out) *out = texture;
  }
  render::AnimationMarker* visualAnimationSlot(int32_t) override { return nullptr; }
  void setVisualAnimationMarker(int32_t, int32_t, float) override {}

  // ---- state ----
  bool built = false;
  int32_t shape = -1;
  int32_t style = -1;
  float sizeA = 1.0f;  // width of the cross-section
  float sizeB = 1.0f;  // length along the axis
  float sizeC = 0.0f;  // the round style's offset along its axis
  float animationSpeed = 1.0f;
  int32_t meshId = -1;
  int32_t vertexCount = -1;
  int32_t firstIndex = -1;
  int32_t triangleCount = -1;
  render::TextureHandle texture = -1;  // one reference held
  render::ExtentBox localBox;
  render::ExtentBoxList boxes;
  // A build that failed is not tried again at every draw.
  bool buildFailed = false;

 protected:
  // Texture reference, then the mesh reference, then the box storage.
  void releaseVisual() override;

 private:
  // Builds unless built or failed before (the one failure is logged).
  bool ensureBuilt();
};

// A builder fills the visual's mesh (new or shared) and answers whether it is ready.
using DecorBuilder = bool (*)(PillarVisual&);
// The builder for the shape and style; null where the table has none.
DecorBuilder decorBuilderFor(int32_t shape, int32_t style);

render::Visual* makePillarVisual();

}  // namespace geometry

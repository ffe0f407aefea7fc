#pragma once
// Static meshes of the ASCII scene export format (".ase"): the material
// list's diffuse bitmaps become textures, every geometry object a part of
// unshared 32-byte vertices and 16-bit indices with its box. The animation
// slots are stored settings only: these models never animate.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/id_array.h"
#include "core/ptr_array.h"
#include "core/text_stream.h"
#include "render/extent_box.h"
#include "render/model.h"

namespace render {

struct AsePart {
  float nodeMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // kept, not drawn with
  TextureHandle texture = -1;
  int32_t mesh = -1;  // the renderer's mesh
  EntityVertex* vertices = nullptr;
  uint32_t vertexCount = 0;
  uint16_t* indices = nullptr;
  uint32_t indexCount = 0;
  // Empty (min above max) until the part is built.
  ExtentBox box{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}, 0};
  bool built = false;

  // While reading; freed when the part is built.
  struct Face {
    int32_t corner[3];
  };
  struct Normals {
    float normal[3][3];
  };
  core::GrowArray<float> positions{48};  // three floats a position
  core::GrowArray<Face> faces{16};
  core::GrowArray<float> textureVertices{48};  // u, v, w
  core::GrowArray<Face> textureFaces{16};
  core::GrowArray<Normals> faceNormals{16};

  AsePart() = default;
  AsePart(const AsePart&) = delete;
  AsePart& operator=(const AsePart&) = delete;
  ~AsePart();
  void freeReadingLists();
};

class AseMesh {
 public:
  AseMesh() = default;
  AseMesh(const AseMesh&) = delete;
  AseMesh& operator=(const AseMesh&) = delete;
  virtual ~AseMesh();
  // Gives back every renderer mesh and texture and empties both lists.
  void clearAseMesh();

  core::PtrArray<AsePart> parts{16};
  core::IdArray textures{16};
  // The texture name of each entry of textures, as it was acquired.
  std::vector<std::u16string> textureNames;
};

// Reads the file by the reference's name through the mesh opener; false
// without a message when there is no such file. Only the reference and the
// replace list are used.
bool parseAseFile(AseMesh& mesh, const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces,
                  uint16_t valueB, uint16_t valueA, bool animated, bool player);
// The reader itself, over a stream the caller opened (the keyword table is installed here).
void readAseStream(AseMesh& mesh, core::TextStream& stream, const ReplaceList* replaces);
// Turns the read lists into vertices, indices and the box, then frees them.
void buildAsePart(AsePart& part);
// The reader's keyword table (the fuzzing dictionary is written from it).
std::span<const core::KeywordEntry> aseFileKeywords();

class AseModel : public Model {
 public:
  AseModel() = default;
  ~AseModel() override;

  bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices, uint32_t* indexCount,
                    uint16_t** indices, float box[6]) override;
  bool loadModel(const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces, uint16_t valueB,
                 uint16_t valueA, bool animated, bool player) override;
  bool setAnimationClock(int32_t slot, float clock) override;
  void playAnimation(int32_t, float, float) override {}
  void stopAnimation(int32_t, float) override {}
  void setAnimationFile(int32_t slot, const char16_t* fileName) override;
  AnimationMarker* animationSlotRecord(int32_t slot) override;
  void setAnimationMarker(int32_t slot, int32_t eventId, float fraction) override;
  void loadAnimation(int32_t) override {}
  void setAnimationMoveDistance(int32_t, float) override {}
  void setAnimationLoop(int32_t slot, bool loop) override;
  float animationMoveDistance(int32_t slot) override;
  float animationDuration(int32_t slot) override;
  void sampleAnimations() override {}
  bool hasAnimation(int32_t slot) override;
  bool drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                 TextureHandle textureOverride, int32_t roomId, int32_t ignored, bool update) override;
  int32_t findBoneById(int32_t, int32_t) override { return -1; }
  int32_t findBone(const char16_t*, int32_t) override { return -1; }
  int32_t countBonesWithPrefix(const char16_t*) override { return 0; }
  bool collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) override;
  void logBones() override {}
  const float* boneWorldMatrix(int32_t) override { return nullptr; }
  bool materialColor(float* rgba) override;
  void firstMaterialTexture(TextureHandle* out) override;
  const AnimationSlot* animationSlotSettings(int32_t s) override { return isAnimationSlot(s) ? &slots_[s] : nullptr; }

  AseMesh& aseMesh() { return mesh_; }
  const AnimationSlot& slot(int32_t s) const { return slots_[s]; }

 protected:
  void releaseModel() override { mesh_.clearAseMesh(); }

 private:
  AseMesh mesh_;
  AnimationSlot slots_[kAnimationSlotCount];
};

}  // namespace render

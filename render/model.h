#pragma once
// Models and the animation system that creates them: skinned models (kind 0),
// ASCII-scene meshes (kind 1) and procedural legged creatures (kind 2). So
// far only the mesh-data operation is declared, and no model kind has a
// reader yet: createModel yields no model unless a maker is installed, so a
// caller that wants a mesh gets none, as for a missing file.
#include <cstdint>

#include "render/vertex_formats.h"

namespace core {
struct DataFileRef;
}

namespace render {

enum ModelKind : int32_t {
  kGrannyModel = 0,
  kAseModel = 1,
  kIkModel = 2,
};

class Model {
 public:
  virtual ~Model();

  // The first mesh of the file as 32-byte vertices (position, normal,
  // texture coordinates) and 16-bit indices, with its box (min xyz, max
  // xyz). The caller owns the arrays (new[]).
  virtual bool loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices,
                            uint32_t* indexCount, uint16_t** indices, float box[6]) = 0;
};

// Makes the model of a kind; null for a kind it does not make.
using ModelMaker = Model* (*)(int32_t kind);

class AnimationSystem {
 public:
  // The new model, owned by the caller; null for a kind without a model.
  Model* createModel(int32_t kind);
  // Until the model readers land, tests put their own models here.
  void setModelMaker(ModelMaker maker) { maker_ = maker; }

  int32_t largestBoneCount = 0;

 private:
  ModelMaker maker_ = nullptr;
};

AnimationSystem& gAnimationSystem();

}  // namespace render

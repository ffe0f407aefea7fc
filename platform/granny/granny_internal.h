#pragma once
// The runtime's own objects behind the opaque handles, and its small matrix
// helpers (row vectors, translation in the fourth row).
#include <memory>
#include <string>
#include <vector>

#include "platform/granny/granny.h"

namespace platform::granny {

// One key curve of a track: times rising, values of 3 or 4 floats a key.
struct granny_curve {
  std::vector<float> times;
  std::vector<float> values;
  bool step = false;
  bool present() const { return !times.empty(); }
};

struct granny_track {
  std::string boneName;
  granny_curve position, orientation, scale;
};

struct granny_animation {
  std::string name;
  float duration = 0.0f;
  std::vector<granny_track> tracks;
};

struct granny_file {
  granny_file_info info;
  // Storage behind the info's pointers; each element stays where it is.
  std::vector<std::unique_ptr<std::string>> strings;
  std::vector<std::unique_ptr<granny_model>> models;
  std::vector<granny_model*> modelList;
  std::vector<std::unique_ptr<granny_skeleton>> skeletons;
  std::vector<std::unique_ptr<std::vector<granny_bone>>> bones;
  std::vector<std::unique_ptr<std::vector<granny_model_mesh_binding>>> meshBindingLists;
  std::vector<std::unique_ptr<granny_mesh>> meshes;
  std::vector<std::unique_ptr<std::vector<granny_pwnt3432_vertex>>> vertices;
  std::vector<std::unique_ptr<std::vector<uint16_t>>> indices;
  std::vector<std::unique_ptr<std::vector<granny_tri_material_group>>> groups;
  std::vector<std::unique_ptr<std::vector<granny_material_binding>>> materialBindings;
  std::vector<std::unique_ptr<std::vector<granny_bone_binding>>> boneBindings;
  std::vector<std::unique_ptr<granny_material>> materials;
  std::vector<std::unique_ptr<granny_texture>> textures;
  std::vector<std::unique_ptr<granny_animation>> animations;
  std::vector<granny_animation*> animationList;

  const char* keep(std::string text) {
    strings.push_back(std::make_unique<std::string>(std::move(text)));
    return strings.back()->c_str();
  }
};

struct granny_control {
  granny_model_instance* instance = nullptr;
  const granny_animation* animation = nullptr;
  std::vector<int> trackOfBone;  // per skeleton bone: the animation's track, or -1
  float start = 0.0f;
  float clock = 0.0f;
  int loopCount = 1;
  // Ease in: weight easeInFrom at easeInStart rising to 1 at easeInEnd.
  bool easingIn = false;
  float easeInStart = 0.0f, easeInEnd = 0.0f, easeInFrom = 0.0f;
  float easeDuration = 0.0f;  // the last ease-in's length, used by the end-of-loops ease-out
  bool easeOutAtEnd = false;
  // Ease out: weight easeOutFrom at easeOutStart falling to 0 at easeOutEnd.
  bool easingOut = false;
  float easeOutStart = 0.0f, easeOutEnd = 0.0f, easeOutFrom = 1.0f;
  bool completes = false;
  float completeAt = 0.0f;
  bool freeOnceUnused = false;
};

struct granny_model_instance {
  const granny_model* model = nullptr;
  float clock = 0.0f;
  std::vector<granny_control*> controls;
};

struct granny_local_pose {
  std::vector<granny_transform> transforms;
};

struct granny_world_pose {
  int boneCount = 0;
  std::vector<float> world;      // 16 floats a bone
  std::vector<float> composite;  // 16 floats a bone
};

struct granny_mesh_binding {
  std::vector<granny_int32> toBone;
};

struct granny_mesh_deformer {
  bool normals = true;
};

namespace math {

struct Mat {
  float m[16];
};

inline Mat identity() { return Mat{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

inline void multiply(const float* a, const float* b, float* out) {
  float r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
  for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// Scale, then rotate, then translate.
inline void composeTransform(const granny_transform& t, float* out) {
  const float x = t.Orientation[0], y = t.Orientation[1], z = t.Orientation[2], w = t.Orientation[3];
  const float rot[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                        2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                        2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r * 4 + c] = rot[r * 3 + c] * t.Scale[r];
    out[r * 4 + 3] = 0.0f;
  }
  out[12] = t.Position[0];
  out[13] = t.Position[1];
  out[14] = t.Position[2];
  out[15] = 1.0f;
}

// General 4x4 inverse; false for a singular matrix.
bool invert(const float* m, float* out);

inline void transformPoint(const float* p, const float* m, float* out) {
  const float x = p[0], y = p[1], z = p[2];
  out[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
  out[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
  out[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}

inline void transformVector(const float* v, const float* m, float* out) {
  const float x = v[0], y = v[1], z = v[2];
  out[0] = x * m[0] + y * m[4] + z * m[8];
  out[1] = x * m[1] + y * m[5] + z * m[9];
  out[2] = x * m[2] + y * m[6] + z * m[10];
}

}  // namespace math

// The reader: GLB bytes to a file, or null after an error message.
granny_file* readGlbFile(const uint8_t* bytes, size_t size);

}  // namespace platform::granny

#pragma once
// The skinned-model runtime the model code calls: files of glTF 2.0 binary
// content (kept under the ".gr2" name), skeletons, model instances, poses,
// animation controls with ease and loops, and linear blend skinning.
//
// Space: glTF's right-handed space with x negated, so that its front +Z and
// up +Y are the game's forward +z and up +y (left-handed, as Direct3D).
// Matrices are stored row by row with points as row vectors (p' = p M), the
// translation in the fourth row.
//
// Bad input never reads out of bounds and never throws: a refused file is
// reported through the log callback as an error (type 3) and gives null.
#include <cstdint>

namespace platform::granny {

using granny_int32 = int32_t;
using granny_real32 = float;
using granny_bool32 = int32_t;

// --- Log -------------------------------------------------------------------
enum granny_log_message_type : int32_t {
  GrannyIgnoredLogMessage = 0,
  GrannyNoteLogMessage = 1,
  GrannyWarningLogMessage = 2,
  GrannyErrorLogMessage = 3,
};
enum granny_log_message_origin : int32_t { GrannyFileReadingLogMessage = 1, GrannyAnimationLogMessage = 2 };

using granny_log_function = void (*)(granny_log_message_type type, granny_log_message_origin origin,
                                     const char* sourceFile, granny_int32 sourceLine, const char* message,
                                     void* userData);
struct granny_log_callback {
  granny_log_function Function = nullptr;
  void* UserData = nullptr;
};

// --- File contents -----------------------------------------------------------
struct granny_transform {
  float Position[3] = {0, 0, 0};
  float Orientation[4] = {0, 0, 0, 1};  // x, y, z, w
  float Scale[3] = {1, 1, 1};
};

struct granny_bone {
  const char* Name = "";
  granny_int32 ParentIndex = -1;  // always below the bone's own index
  granny_transform LocalTransform;
  float InverseWorld4x4[16];
};

struct granny_skeleton {
  const char* Name = "";
  granny_int32 BoneCount = 0;
  granny_bone* Bones = nullptr;
};

struct granny_texture {
  const char* FromFileName = "";
};

enum granny_material_texture_type : int32_t { GrannyDiffuseColorTexture = 2 };

struct granny_material {
  const char* Name = "";
  granny_texture* DiffuseColor = nullptr;  // none: the material has no base-colour image
};

struct granny_material_binding {
  granny_material* Material = nullptr;
};

struct granny_bone_binding {
  const char* BoneName = "";
  float OBBMin[3] = {0, 0, 0};  // the box of the vertices the bone moves, in bone space
  float OBBMax[3] = {0, 0, 0};
};

struct granny_tri_material_group {
  granny_int32 MaterialIndex = 0;
  granny_int32 TriFirst = 0;
  granny_int32 TriCount = 0;
};

// A mesh's own vertices: up to four bone bindings each, weights summing to 1.
struct granny_pwnt3432_vertex {
  float Position[3];
  float BoneWeights[4];
  uint16_t BoneIndices[4];
  float Normal[3];
  float UV[2];
};

// What the renderer takes: position, normal, texture coordinates (32 bytes).
struct granny_pnt332_vertex {
  float Position[3];
  float Normal[3];
  float UV[2];
};

struct granny_data_type_definition {
  const char* Name;
  granny_int32 Size;
};
extern const granny_data_type_definition GrannyPNT332VertexType[1];
extern const granny_data_type_definition GrannyPWNT3432VertexType[1];

struct granny_mesh {
  const char* Name = "";
  granny_int32 VertexCount = 0;
  granny_pwnt3432_vertex* Vertices = nullptr;
  granny_int32 IndexCount = 0;
  uint16_t* Indices = nullptr;
  granny_int32 TriangleGroupCount = 0;
  granny_tri_material_group* TriangleGroups = nullptr;
  granny_int32 MaterialBindingCount = 0;
  granny_material_binding* MaterialBindings = nullptr;
  granny_int32 BoneBindingCount = 0;
  granny_bone_binding* BoneBindings = nullptr;
};

struct granny_model_mesh_binding {
  granny_mesh* Mesh = nullptr;
};

struct granny_model {
  const char* Name = "";
  granny_skeleton* Skeleton = nullptr;
  granny_int32 MeshBindingCount = 0;
  granny_model_mesh_binding* MeshBindings = nullptr;
};

struct granny_animation;  // Name and Duration are readable
const char* GrannyGetAnimationName(const granny_animation* animation);
float GrannyGetAnimationDuration(const granny_animation* animation);

struct granny_file_info {
  granny_int32 ModelCount = 0;
  granny_model** Models = nullptr;
  granny_int32 AnimationCount = 0;
  granny_animation** Animations = nullptr;
};

struct granny_file;
struct granny_model_instance;
struct granny_control;
struct granny_local_pose;
struct granny_world_pose;
struct granny_mesh_binding;
struct granny_mesh_deformer;

enum granny_deformation_type : int32_t { GrannyDeformPosition = 1, GrannyDeformPositionNormal = 2 };

// --- Calls ---------------------------------------------------------------------
bool GrannyVersionsMatch_(granny_int32 major, granny_int32 minor, granny_int32 customization, granny_int32 build);
void GrannySetLogCallback(const granny_log_callback* callback);  // null: no callback
// Reports a message through the installed callback (the reader's own path; tests use it too).
void GrannyLog(granny_log_message_type type, granny_log_message_origin origin, const char* message);

granny_file* GrannyReadEntireFile(const char* fileName);
granny_file* GrannyReadEntireFileFromMemory(granny_int32 size, const void* bytes);
granny_file_info* GrannyGetFileInfo(granny_file* file);
void GrannyFreeFileSection(granny_file* file, granny_int32 sectionIndex);
void GrannyFreeAllFileSections(granny_file* file);
void GrannyFreeFile(granny_file* file);

granny_model_instance* GrannyInstantiateModel(const granny_model* model);
void GrannyFreeModelInstance(granny_model_instance* instance);  // its controls stay until freed
const granny_skeleton* GrannyGetSourceSkeleton(const granny_model_instance* instance);
void GrannySetModelClock(granny_model_instance* instance, float clock);
void GrannySampleModelAnimations(granny_model_instance* instance, granny_int32 firstBone, granny_int32 boneCount,
                                 granny_local_pose* pose);
void GrannyFreeCompletedModelControls(granny_model_instance* instance);

granny_local_pose* GrannyNewLocalPose(granny_int32 boneCount);
void GrannyFreeLocalPose(granny_local_pose* pose);
granny_int32 GrannyGetLocalPoseBoneCount(const granny_local_pose* pose);
granny_transform* GrannyGetLocalPoseTransform(granny_local_pose* pose, granny_int32 bone);
granny_world_pose* GrannyNewWorldPose(granny_int32 boneCount);
void GrannyFreeWorldPose(granny_world_pose* pose);
// offset4x4: the matrix the root bones are placed under (null: identity).
void GrannyBuildWorldPose(const granny_skeleton* skeleton, granny_int32 firstBone, granny_int32 boneCount,
                          const granny_local_pose* localPose, const float* offset4x4, granny_world_pose* worldPose);
float* GrannyGetWorldPose4x4(granny_world_pose* pose, granny_int32 bone);
// Per bone: inverse rest world x world, the matrix skinning applies.
float* GrannyGetWorldPoseComposite4x4Array(granny_world_pose* pose);

granny_mesh_binding* GrannyNewMeshBinding(const granny_mesh* mesh, const granny_skeleton* from,
                                          const granny_skeleton* to);
void GrannyFreeMeshBinding(granny_mesh_binding* binding);
const granny_int32* GrannyGetMeshBindingToBoneIndices(const granny_mesh_binding* binding);
bool GrannyMeshIsRigid(const granny_mesh* mesh);
const granny_data_type_definition* GrannyGetMeshVertexType(const granny_mesh* mesh);
granny_mesh_deformer* GrannyNewMeshDeformer(const granny_data_type_definition* inputType,
                                            const granny_data_type_definition* outputType,
                                            granny_deformation_type type);
void GrannyFreeMeshDeformer(granny_mesh_deformer* deformer);
void GrannyDeformVertices(const granny_mesh_deformer* deformer, const granny_int32* matrixIndices,
                          const float* matrixBuffer4x4, granny_int32 vertexCount, const void* sourceVertices,
                          void* destVertices);
granny_int32 GrannyGetMeshVertexCount(const granny_mesh* mesh);
granny_int32 GrannyGetMeshIndexCount(const granny_mesh* mesh);
const void* GrannyGetMeshVertices(const granny_mesh* mesh);
void GrannyCopyMeshVertices(const granny_mesh* mesh, const granny_data_type_definition* type, void* dest);
void GrannyCopyMeshIndices(const granny_mesh* mesh, granny_int32 bytesPerIndex, void* dest);  // 2 or 4
granny_int32 GrannyGetMeshTriangleGroupCount(const granny_mesh* mesh);
const granny_tri_material_group* GrannyGetMeshTriangleGroups(const granny_mesh* mesh);
const granny_texture* GrannyGetMaterialTextureByType(const granny_material* material,
                                                     granny_material_texture_type type);

// Controls. A control's local time is its clock minus its start, wrapped by
// its loop count (0: endless; n: n loops, then the last pose holds). A control
// completes only at a time set by GrannyCompleteControlAt or by an ease-out;
// GrannyFreeCompletedModelControls frees completed controls marked with
// GrannyFreeControlOnceUnused, so a control its owner still holds is never
// freed under it.
granny_control* GrannyPlayControlledAnimation(float startTime, const granny_animation* animation,
                                              granny_model_instance* instance);
void GrannySetControlLoopCount(granny_control* control, granny_int32 loopCount);
float GrannyGetControlDuration(const granny_control* control);
void GrannySetControlClock(granny_control* control, float clock);
float GrannyGetControlLocalClock(const granny_control* control);
float GrannyGetControlEffectiveWeight(const granny_control* control);
// Weight ramps linearly to 1 over the duration, from 0 or from the current weight.
void GrannyEaseControlIn(granny_control* control, float duration, bool fromCurrent);
// With finite loops: fades over the last ease duration and completes at the end of the last loop.
void GrannySetControlEaseOut(granny_control* control, bool easeOut);
// Ramps the current weight to 0 over the duration; returns the clock at which it ends (and completes).
float GrannyEaseControlOut(granny_control* control, float duration);
void GrannyCompleteControlAt(granny_control* control, float clock);
bool GrannyControlIsComplete(const granny_control* control);
void GrannyFreeControlOnceUnused(granny_control* control);
void GrannyFreeControl(granny_control* control);
granny_int32 GrannyGetModelControlCount(const granny_model_instance* instance);

}  // namespace platform::granny

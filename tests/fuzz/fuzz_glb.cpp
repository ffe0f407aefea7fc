// A model file (glTF binary content under the .gr2 name) read from memory by
// the skinned-model runtime, then used the way the model code uses one: each
// model instanced, every animation of the file played on it and sampled at
// a few clocks, the world pose built, and each mesh bound, deformed and
// copied out in both vertex layouts.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/granny/granny.h"
#include "tests/fuzz/support/assets/asset_support.h"

namespace {

using namespace platform::granny;

// Copies the mesh out first, which every mesh allows, and deforms it only if it is skinned. The
// world pose must not be null and must already be built for the skeleton, since the deformer reads
// its matrices; useModel sees to both.
void useMesh(const granny_mesh* mesh, const granny_skeleton* skeleton, granny_world_pose* world) {
  const granny_int32 vertexCount = GrannyGetMeshVertexCount(mesh);
  const granny_int32 indexCount = GrannyGetMeshIndexCount(mesh);
  // A negative count cast to size_t would become a huge vector size: -1 would ask for SIZE_MAX
  // elements.
  if (vertexCount < 0 || indexCount < 0) return;
  std::vector<granny_pnt332_vertex> deformed(static_cast<size_t>(vertexCount));
  std::vector<granny_pwnt3432_vertex> own(static_cast<size_t>(vertexCount));
  // Each buffer holds exactly the count the mesh reports, so a copy that writes more runs off the
  // end of its allocation.
  GrannyCopyMeshVertices(mesh, GrannyPWNT3432VertexType, own.data());
  GrannyCopyMeshVertices(mesh, GrannyPNT332VertexType, deformed.data());
  std::vector<uint16_t> small(static_cast<size_t>(indexCount));
  std::vector<uint32_t> large(static_cast<size_t>(indexCount));
  // The second argument is the bytes per index and must match the element type of the buffer: 2
  // for uint16_t, 4 for uint32_t.
  GrannyCopyMeshIndices(mesh, 2, small.data());
  GrannyCopyMeshIndices(mesh, 4, large.data());
  const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh);
  for (granny_int32 g = 0; g < GrannyGetMeshTriangleGroupCount(mesh) && groups; ++g) {
    const granny_int32 material = groups[g].MaterialIndex;
    // The material index is checked against the mesh's bindings before use, so a group that names
    // no binding is passed over.
    if (material >= 0 && material < mesh->MaterialBindingCount) {
      GrannyGetMaterialTextureByType(mesh->MaterialBindings[material].Material, GrannyDiffuseColorTexture);
    }
  }
  if (GrannyMeshIsRigid(mesh) || !skeleton) return;
  // The same skeleton serves as source and target, so the bone indices of the binding fit the
  // world pose built from it.
  granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, skeleton, skeleton);
  if (!binding) return;
  granny_mesh_deformer* deformer =
      GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
  if (deformer) {
    // The input vertices are in the mesh's own layout and the output replaces the copy made above.
    // The bone indices belong to the binding, so it is freed only after this call.
    GrannyDeformVertices(deformer, GrannyGetMeshBindingToBoneIndices(binding),
                         GrannyGetWorldPoseComposite4x4Array(world), vertexCount, GrannyGetMeshVertices(mesh),
                         deformed.data());
    GrannyFreeMeshDeformer(deformer);
  }
  GrannyFreeMeshBinding(binding);
}

// Runs one instance through its whole life: controls are made, the clock is moved and poses
// sampled, meshes are deformed with the last pose, and then controls, poses and instance are freed
// in that order. The model and animations belong to the file, which must outlive the call.
void useModel(const granny_model* model, const granny_file_info* info) {
  const granny_skeleton* skeleton = model->Skeleton;
  const granny_int32 bones = skeleton ? skeleton->BoneCount : 0;
  granny_model_instance* instance = GrannyInstantiateModel(model);
  if (!instance) return;
  granny_local_pose* local = GrannyNewLocalPose(bones);
  granny_world_pose* world = GrannyNewWorldPose(bones);
  std::vector<granny_control*> controls;
  for (granny_int32 a = 0; a < info->AnimationCount; ++a) {
    const granny_animation* animation = info->Animations[a];
    GrannyGetAnimationName(animation);
    const float duration = GrannyGetAnimationDuration(animation);
    granny_control* control = GrannyPlayControlledAnimation(0.0f, animation, instance);
    // Only controls that were made enter the list, so the loops below need no null check.
    if (!control) continue;
    // The index varies the settings: animation 4 gets loop count 1 (4 % 3) and true for the
    // ease-in flag (4 % 2 == 0).
    GrannySetControlLoopCount(control, a % 3);
    GrannyEaseControlIn(control, 0.25f, a % 2 == 0);
    GrannySetControlEaseOut(control, true);
    GrannyGetControlDuration(control);
    // NaN fails the first comparison and infinity the second, so only a finite positive duration
    // is used as a completion time.
    if (duration > 0.0f && duration < std::numeric_limits<float>::max()) GrannyCompleteControlAt(control, duration);
    controls.push_back(control);
  }
  // The last step takes the clock backwards, from 3.7 to -1.
  const float clocks[] = {0.0f, 0.1f, 0.5f, 1.0f, 3.7f, -1.0f};
  for (float clock : clocks) {
    GrannySetModelClock(instance, clock);
    for (granny_control* c : controls) {
      GrannyGetControlLocalClock(c);
      GrannyGetControlEffectiveWeight(c);
      GrannyControlIsComplete(c);
    }
    if (local && world && skeleton) {
      GrannySampleModelAnimations(instance, 0, bones, local);
      for (granny_int32 b = 0; b < GrannyGetLocalPoseBoneCount(local); ++b) GrannyGetLocalPoseTransform(local, b);
      GrannyBuildWorldPose(skeleton, 0, bones, local, nullptr, world);
      for (granny_int32 b = 0; b < bones; ++b) GrannyGetWorldPose4x4(world, b);
    }
  }
  // The meshes see the pose of the last clock. Without a skeleton no pose was built, but useMesh
  // then returns before it reads one.
  if (world) {
    for (granny_int32 m = 0; m < model->MeshBindingCount; ++m) useMesh(model->MeshBindings[m].Mesh, skeleton, world);
  }
  // The first control is eased out and left for the instance to free once
  // complete; the others are freed by hand.
  for (size_t c = 1; c < controls.size(); ++c) GrannyFreeControl(controls[c]);
  if (!controls.empty()) {
    // The ease-out returns the time at which it ends; setting the clock one second past that lets
    // the control count as complete.
    const float end = GrannyEaseControlOut(controls.front(), 0.5f);
    GrannyFreeControlOnceUnused(controls.front());
    GrannySetModelClock(instance, end + 1.0f);
    GrannyFreeCompletedModelControls(instance);
    // The other controls are gone by now, so a count above zero means the first is still alive.
    // Freeing it without this test could free it twice.
    if (GrannyGetModelControlCount(instance) > 0) GrannyFreeControl(controls.front());
  }
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(instance);
}

void dropLog(granny_log_message_type, granny_log_message_origin, const char*, granny_int32, const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  // Static, so the pointer handed to the library stays valid after this function returns.
  static const granny_log_callback callback{dropLog, nullptr};
  GrannySetLogCallback(&callback);
  // The reader takes a signed 32-bit size; a larger one would not survive the cast.
  if (size > static_cast<size_t>(std::numeric_limits<granny_int32>::max())) return 0;
  granny_file* file = GrannyReadEntireFileFromMemory(static_cast<granny_int32>(size), data);
  if (!file) return 0;
  if (const granny_file_info* info = GrannyGetFileInfo(file)) {
    for (granny_int32 m = 0; m < info->ModelCount; ++m) useModel(info->Models[m], info);
  }
  // Freed last, because the info, models and animations used above all belong to the file.
  GrannyFreeFile(file);
  return 0;
}

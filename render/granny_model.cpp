/*
 * Loads a Granny model file and animates, draws and queries it through the runtime. Loading makes
 * one part for each model in the file, with its own instance, world pose and mesh records;
 * animation slots attach controls to those instances. Setting a clock moves a control, sampling
 * turns the controls into world poses, and drawing and bone queries read the poses last sampled,
 * so a frame should set clocks, sample, then draw. A single local pose held by the animation
 * system is the scratch space for sampling. Release takes everything apart again, with the model
 * file last.
 */
#include "render/granny_model.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "core/bounding_box.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "platform/d3d9/d3d9_types.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/granny/granny.h"
#include "render/extent_box.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/vertex_batch_writer.h"

namespace render {

namespace granny = platform::granny;
namespace d3dx = platform::d3dx;

namespace {

// Stands in for a matrix the caller left out and serves as the root offset when poses are built.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr uint32_t kMessageUnits = 1024;
constexpr uint32_t kBoneNameBytes = 128;

// Runtime messages of the error type reach the user; the rest are dropped.
void runtimeLog(granny::granny_log_message_type type, granny::granny_log_message_origin, const char*, int32_t,
                const char* message, void*) {
  if (type != granny::GrannyErrorLogMessage) return;
  char16_t wide[kMessageUnits];
  core::narrowToWide(wide, message ? message : "", kMessageUnits);
  core::showErrorBox(u"Granny error! <%s>", wide);
}

// Lets the error messages be formatted even when the file lookup gave no reference.
const char16_t* displayName(const core::DataFileRef* file) { return file ? file->name : u""; }

// An archive entry is read into memory and handed over; a loose file is read by its path.
granny::granny_file* readRuntimeFile(const core::DataFileRef* file) {
  static const granny::granny_log_callback callback{runtimeLog, nullptr};
  // Set on each call before anything is parsed, so that runtimeLog receives errors from the very
  // first file.
  granny::GrannySetLogCallback(&callback);
  if (!file) return nullptr;
  if (file->source == core::kDataFileArchive) {
    uint32_t size = 0;
    uint8_t* bytes = file->readDataFileBytes(&size);
    if (!bytes) return nullptr;
    granny::granny_file* read =
        size <= INT32_MAX ? granny::GrannyReadEntireFileFromMemory(static_cast<int32_t>(size), bytes) : nullptr;
    // Runs whether or not the parse succeeded. An entry above INT32_MAX bytes does not fit the
    // runtime's signed size and arrives here with read still null.
    file->freeDataFileBytes(bytes);
    return read;
  }
  if (file->source == core::kDataFileLoose) {
    const char* path = file->dataFileNarrowPath();
    return path ? granny::GrannyReadEntireFile(path) : nullptr;
  }
  // A source that is neither archive nor loose file counts as a failed read.
  return nullptr;
}

// Refers to the caller's floats instead of copying them, so the result must not outlive m.
const d3dx::Matrix& matrixOf(const float* m) { return *d3dx::asMatrix(m ? m : kIdentity); }

// The material's base-colour image by its file name without folders and
// extension, renamed by the replace list; the default texture without one.
TextureHandle materialTexture(const granny::granny_material* material, const ReplaceList* replaces) {
  const granny::granny_texture* texture =
      granny::GrannyGetMaterialTextureByType(material, granny::GrannyDiffuseColorTexture);
  if (!texture) return acquireDefaultTexture();
  const char* source = texture->FromFileName ? texture->FromFileName : "";
  const char* base = source;
  for (const char* p = source; *p; ++p) {
    if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
  }
  char16_t name[core::kPathSize];
  core::narrowToWide(name, base, core::kPathSize);
  // Remembers the last dot, so only the final extension is cut and knight.old.tga becomes
  // knight.old.
  char16_t* dot = nullptr;
  for (char16_t* p = name; *p; ++p) {
    if (*p == u'.') dot = p;
  }
  if (dot) *dot = 0;
  // The list is searched with the bare name, so its entries must carry neither folder nor
  // extension.
  if (const char16_t* to = findReplacement(replaces, name)) core::copyText(name, core::kPathSize, to);
  TextureHandle handle = acquireTexture(name, 0, 0);
  if (handle == kNoTexture) handle = acquireTexture(name, 0, 0);
  return handle;
}

// Decides whether setUpMeshRecord marks a mesh as blended. A handle without a record counts as not
// blended. The two-sided drawing in drawMeshRecord uses a narrower test, modes 3 and 4.
bool blendedAlphaMode(TextureHandle handle) {
  TextureRecord* record = textureAt(handle);
  if (!record) return false;
  const int32_t mode = textureAlphaMode(record);
  return mode == 3 || mode == 4 || mode == 8 || mode == 9;
}

// A control the model lets go of: weightless from now on, freed by the
// runtime at the next sampling.
void retireControl(granny::granny_control* control) {
  // An ease-out of zero length returns the time at which it ends. Completing the control at that
  // time is what lets the runtime regard it as unused, so the caller must not use the pointer
  // afterwards.
  const float end = granny::GrannyEaseControlOut(control, 0.0f);
  granny::GrannyCompleteControlAt(control, end);
  granny::GrannyFreeControlOnceUnused(control);
}

// Folds ASCII capitals on both sides and ignores whatever follows the prefix: bip01 matches Bip01
// Head. A bone name shorter than the prefix fails at its terminator, and a prefix of length 0
// matches any bone that has a name.
bool prefixMatches(const char* boneName, const char* prefix, size_t length) {
  if (!boneName) return false;
  for (size_t i = 0; i < length; ++i) {
    const char a = boneName[i], b = prefix[i];
    if (a == 0) return false;
    const char fa = (a >= 'A' && a <= 'Z') ? static_cast<char>(a + 32) : a;
    const char fb = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : b;
    if (fa != fb) return false;
  }
  return true;
}

// One axis of measurable size is enough, so a flat box counts and a single point does not.
bool hasExtent(const granny::granny_bone_binding& bone) {
  for (int i = 0; i < 3; ++i) {
    if (bone.OBBMax[i] - bone.OBBMin[i] >= FLT_EPSILON) return true;
  }
  return false;
}

// Works on a copy of the binding's corners, so the box stored in the file data keeps its own
// bone's space and can be placed again with another matrix.
core::BoundingBox boneBox(const granny::granny_bone_binding& bone, const d3dx::Matrix& m) {
  core::BoundingBox box{{bone.OBBMin[0], bone.OBBMin[1], bone.OBBMin[2]},
                        {bone.OBBMax[0], bone.OBBMax[1], bone.OBBMax[2]}};
  core::Matrix matrix;
  // The two matrix types are unrelated, so this copy relies on both holding sixteen floats in the
  // same order.
  std::memcpy(matrix.m, m.data(), sizeof matrix.m);
  core::transformBox(box, matrix);
  return box;
}

}  // namespace

GrannyModel::GrannyModel() {
  // A mismatch is reported but does not stop construction; the object can still be used.
  if (!granny::GrannyVersionsMatch_(2, 5, 0, 8)) {
    core::showErrorBox(u"Error! The Granny DLL currently loaded doesn't match the .h file used during compilation");
  }
}

GrannyModel::~GrannyModel() { releaseModel(); }

void GrannyModel::releaseModel() {
  // Takes things apart in order of dependence: controls before the instance they drive, the
  // instance before the animation files its controls played from, and the mesh records before the
  // model file they point into. Null parts and null records are skipped.
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart* part = parts_.items[p];
    if (!part) continue;
    for (GrannySlotRecord& slot : part->slots) {
      granny::GrannyFreeControl(slot.control);
      slot.control = nullptr;
    }
    // Controls let go of earlier are complete; the instance would only detach them.
    granny::GrannyFreeCompletedModelControls(part->instance);
    granny::GrannyFreeWorldPose(part->worldPose);
    granny::GrannyFreeModelInstance(part->instance);
    for (GrannySlotRecord& slot : part->slots) {
      granny::GrannyFreeFile(slot.file);
      if (slot.fileRef) slot.fileRef->releaseDataFileRef();
    }
    for (uint32_t m = 0; m < part->meshes.count; ++m) {
      GrannyMeshRecord* record = part->meshes.items[m];
      if (!record) continue;
      for (uint32_t t = 0; t < record->textures.count; ++t) releaseTexture(&record->textures.items[t]);
      core::freeArrayStorage(record->textures);
      // Only the handle of a rigid mesh is owned here. A deformed mesh receives its handle from
      // createDynamicMesh at each draw, so that one is not released.
      if (record->rigid && record->rendererMesh != -1 && gRenderer) gRenderer->releaseMesh(&record->rendererMesh);
      granny::GrannyFreeMeshDeformer(record->deformer);
      granny::GrannyFreeMeshBinding(record->binding);
      delete record;
    }
    core::freeArrayStorage(part->meshes);
    delete part;
  }
  core::freeArrayStorage(parts_);
  // Last: the meshes above point into the file.
  granny::GrannyFreeFile(file_);
  file_ = nullptr;
  // loadModel only adds to this flag, so without the reset a reload would inherit the blending of
  // the previous model.
  blended_ = 0;
}

bool GrannyModel::loadModel(const core::DataFileRef* file, uint8_t* blended, const ReplaceList* replaces, uint16_t,
                            uint16_t, bool animated, bool) {
  // Loading over a loaded model drops its parts and slot files. The animation file names and
  // markers belong to this object, not to the parts, and stay as they were set.
  if (file_) releaseModel();
  file_ = readRuntimeFile(file);
  if (!file_) {
    core::showErrorBox(u"Error - can't find or load file %s", displayName(file));
    return false;
  }
  const granny::granny_file_info* info = granny::GrannyGetFileInfo(file_);
  if (!info) {
    core::showErrorBox(u"Unable to access file data");
    return false;
  }
  AnimationSystem& system = gAnimationSystem();
  for (int32_t m = 0; m < info->ModelCount; ++m) {
    const granny::granny_model* model = info->Models[m];
    auto* part = new (std::nothrow) GrannyModelPart;
    if (!part) break;
    // Attached before it is filled, so releaseModel finds the part even if the rest of the set-up
    // stops early.
    core::appendToPtrArray(parts_, part);
    const int32_t bones = model->Skeleton ? model->Skeleton->BoneCount : 0;
    // The scratch pose must fit the largest skeleton seen so far. With 40 bones on record, a model
    // of 60 drops the pose and raises the count to 60, and a new pose is made after the loop; a
    // model of 30 changes nothing.
    if (bones > system.largestBoneCount) {
      system.largestBoneCount = bones;
      granny::GrannyFreeLocalPose(system.sharedLocalPose);
      system.sharedLocalPose = nullptr;
    }
    part->instance = granny::GrannyInstantiateModel(model);
    part->worldPose = granny::GrannyNewWorldPose(bones);
    part->boneCount = bones;
    for (int32_t b = 0; b < model->MeshBindingCount; ++b) {
      auto* record = new (std::nothrow) GrannyMeshRecord;
      if (!record) break;
      core::appendToPtrArray(part->meshes, record);
      setUpMeshRecord(*record, model->MeshBindings[b].Mesh, part->instance, replaces, animated);
      // One blended mesh is enough to mark the whole model.
      blended_ |= record->blended;
    }
  }
  if (blended) *blended = blended_;
  if (!system.sharedLocalPose) system.sharedLocalPose = granny::GrannyNewLocalPose(system.largestBoneCount);
  granny::GrannyFreeFileSection(file_, 1);
  granny::GrannyFreeFileSection(file_, 5);
  // Clock 0 is also the start time playAnimation gives its controls. The sampling that follows
  // fills the world poses, so drawing and bone queries have valid matrices before an animation has
  // been played.
  for (uint32_t p = 0; p < parts_.count; ++p) granny::GrannySetModelClock(parts_.items[p]->instance, 0.0f);
  sampleAnimations();
  return true;
}

void GrannyModel::setUpMeshRecord(GrannyMeshRecord& record, const granny::granny_mesh* mesh,
                                  granny::granny_model_instance* instance, const ReplaceList* replaces, bool animated) {
  // Chooses between two ways of drawing. A rigid mesh, or any mesh of a model loaded as not
  // animated, is uploaded once and later moved by a single matrix. A skinned mesh of an animated
  // model gets a deformer and has its vertices computed anew at each draw.
  record.mesh = mesh;
  const granny::granny_skeleton* skeleton = granny::GrannyGetSourceSkeleton(instance);
  // Source and target skeleton are the same, so the binding maps the mesh's own bone numbers to
  // the numbering of this skeleton, which is how the pose arrays are indexed.
  record.binding = granny::GrannyNewMeshBinding(mesh, skeleton, skeleton);
  const int32_t indexCount = granny::GrannyGetMeshIndexCount(mesh);
  // Nothing to draw, so there is no upload and no texture. The mesh and binding are already set,
  // so forEachBone still counts its bones.
  if (indexCount <= 0) return;
  if (!granny::GrannyMeshIsRigid(mesh) && animated) {
    record.rigid = 0;
    record.rendererMesh = -1;
    // The deformer writes the same vertex layout that the rigid branch uploads, so both kinds go
    // through the same drawMesh call.
    record.deformer = granny::GrannyNewMeshDeformer(granny::GrannyGetMeshVertexType(mesh),
                                                    granny::GrannyPNT332VertexType, granny::GrannyDeformPositionNormal);
    if (!record.deformer) {
      char16_t name[kMessageUnits];
      core::narrowToWide(name, mesh->Name ? mesh->Name : "", kMessageUnits);
      core::showErrorBox(u"Can't deform %s properly.  Please re-export with correct settings", name);
      // The record stays without a deformer, which drawMeshRecord takes as a mesh to skip.
      return;
    }
  } else {
    record.rigid = 1;
    const int32_t vertexCount = granny::GrannyGetMeshVertexCount(mesh);
    RendererBase* r = gRenderer;
    if (vertexCount > 0 && r) {
      const auto vertices = static_cast<uint32_t>(vertexCount), indices = static_cast<uint32_t>(indexCount);
      r->createMesh(&record.rendererMesh, 0, vertices, indices, false, false, 0);
      // The handle is the only sign of success looked at here. While it is -1, drawMeshRecord
      // skips the record.
      if (record.rendererMesh != -1) {
        if (VertexBatchWriter* w = r->lockMesh(0, record.rendererMesh, vertices, false, 0)) {
          if (w->vertexWrite) {
            // The runtime writes straight into the locked buffer, so the number of vertices has to
            // be recorded by hand. The unlock follows even when there was no write pointer.
            granny::GrannyCopyMeshVertices(mesh, granny::GrannyPNT332VertexType, w->vertexWrite);
            w->pendingVertices = vertices;
          }
          r->unlockMesh(w);
        }
        if (VertexBatchWriter* w = r->lockMeshIndices(record.rendererMesh, indices)) {
          if (w->indexWrite) {
            // Two bytes an index, so a mesh can address at most 65536 vertices.
            granny::GrannyCopyMeshIndices(mesh, 2, w->indexWrite);
            w->pendingIndices = indices;
          }
          r->unlockMeshIndices(w);
        }
      }
    }
  }
  // Adds one handle for each material binding, in binding order, because the MaterialIndex of a
  // triangle group selects from this list. A handle of kNoTexture is added too, which keeps the
  // later positions right.
  for (int32_t i = 0; i < mesh->MaterialBindingCount; ++i) {
    const TextureHandle handle = materialTexture(mesh->MaterialBindings[i].Material, replaces);
    core::appendToIdArray(record.textures, handle);
    if (blendedAlphaMode(handle)) record.blended = 1;
  }
}

bool GrannyModel::loadMeshData(const core::DataFileRef* file, uint32_t* vertexCount, EntityVertex** vertices,
                               uint32_t* indexCount, uint16_t** indices, float box[6]) {
  // Hands out plain copies of the first mesh of the first model and leaves the model held by this
  // object alone. When it returns false the output parameters have not been written.
  granny::granny_file* read = readRuntimeFile(file);
  const granny::granny_file_info* info = granny::GrannyGetFileInfo(read);
  if (!read || !info) {
    core::showErrorBox(u"Error - can't find or load file %s", displayName(file));
    granny::GrannyFreeFile(read);
    return false;
  }
  bool loaded = false;
  if (info->ModelCount > 0) {
    const granny::granny_model* model = info->Models[0];
    granny::granny_model_instance* instance = granny::GrannyInstantiateModel(model);
    granny::granny_world_pose* pose = granny::GrannyNewWorldPose(model->Skeleton ? model->Skeleton->BoneCount : 0);
    const granny::granny_mesh* mesh = model->MeshBindingCount > 0 ? model->MeshBindings[0].Mesh : nullptr;
    const int32_t count = granny::GrannyGetMeshVertexCount(mesh);
    if (count > 0) {
      const int32_t indexTotal = granny::GrannyGetMeshIndexCount(mesh);
      // The runtime fills this with three floats of position, three of normal and two of texture
      // coordinates a vertex, so EntityVertex must have exactly that layout.
      auto* outVertices = new EntityVertex[static_cast<size_t>(count)];
      // At least one element, so even a mesh without indices yields an array the caller can
      // delete.
      auto* outIndices = new uint16_t[indexTotal > 0 ? static_cast<size_t>(indexTotal) : 1];
      granny::GrannyCopyMeshVertices(mesh, granny::GrannyPNT332VertexType, outVertices);
      granny::GrannyCopyMeshIndices(mesh, 2, outIndices);
      if (vertexCount) *vertexCount = static_cast<uint32_t>(count);
      if (indexCount) *indexCount = static_cast<uint32_t>(indexTotal > 0 ? indexTotal : 0);
      // Ownership passes to the caller, who must free both arrays with delete[]. An array nobody
      // asked for is freed here.
      if (vertices) {
        *vertices = outVertices;
      } else {
        delete[] outVertices;
      }
      if (indices) {
        *indices = outIndices;
      } else {
        delete[] outIndices;
      }
      if (box) {
        // The box is that of the first bone binding, minimum corner in box[0] to box[2] and
        // maximum in box[3] to box[5]; further bindings are not merged in. Without a binding it is
        // six zeros.
        const granny::granny_bone_binding* first = mesh->BoneBindingCount > 0 ? &mesh->BoneBindings[0] : nullptr;
        for (int i = 0; i < 3; ++i) {
          box[i] = first ? first->OBBMin[i] : 0.0f;
          box[3 + i] = first ? first->OBBMax[i] : 0.0f;
        }
      }
      loaded = true;
    }
    granny::GrannyFreeWorldPose(pose);
    granny::GrannyFreeModelInstance(instance);
  }
  granny::GrannyFreeFile(read);
  return loaded;
}

// ---------------------------------------------------------------- slots

void GrannyModel::setAnimationFile(int32_t slot, const char16_t* fileName) {
  // Stores the name and nothing more. loadAnimation reads it later and leaves a slot that already
  // holds a file as it is, so a new name does not replace an animation already loaded.
  if (!isAnimationSlot(slot)) return;
  core::copyText(animationFiles_[slot], kAnimationFileUnits, fileName ? fileName : u"");
}

// Points at the slot's first marker; the others follow it, indexed by event id. Null for a slot
// out of range.
AnimationMarker* GrannyModel::animationSlotRecord(int32_t slot) {
  return isAnimationSlot(slot) ? markers_[slot] : nullptr;
}

void GrannyModel::setAnimationMarker(int32_t slot, int32_t eventId, float fraction) {
  if (!isAnimationSlot(slot) || eventId < 0 || eventId >= kAnimationEventCount) return;
  // The fraction is turned into a time by playAnimation, so a change made while the animation runs
  // counts from the next play.
  markers_[slot][eventId].fraction = fraction;
}

// Tells that a file name is set, not that the file exists or has been loaded.
bool GrannyModel::hasAnimation(int32_t slot) { return isAnimationSlot(slot) && animationFiles_[slot][0] != 0; }

// Kept in the first part, which speaks for the whole model. Set it after loadModel: without parts
// the value is dropped, and a reload discards it with the parts.
void GrannyModel::setAnimationMoveDistance(int32_t slot, float distance) {
  if (isAnimationSlot(slot) && parts_.count) parts_.items[0]->slots[slot].moveDistance = distance;
}

float GrannyModel::animationMoveDistance(int32_t slot) {
  return isAnimationSlot(slot) && parts_.count ? parts_.items[0]->slots[slot].moveDistance : 0.0f;
}

// Answers 0 while the slot has no control, even if an earlier play has already measured the
// length.
float GrannyModel::animationDuration(int32_t slot) {
  if (!isAnimationSlot(slot) || !parts_.count) return 0.0f;
  const GrannySlotRecord& record = parts_.items[0]->slots[slot];
  return record.control ? record.duration : 0.0f;
}

void GrannyModel::setAnimationLoop(int32_t slot, bool loop) {
  if (!isAnimationSlot(slot)) return;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannySlotRecord& record = parts_.items[p]->slots[slot];
    // Remembered for later plays too, since playAnimation makes a new control and has to give it
    // this setting.
    record.loop = loop ? 1 : 0;
    // To the runtime a loop count of 0 means endless and 1 a single pass.
    if (record.control) granny::GrannySetControlLoopCount(record.control, loop ? 0 : 1);
  }
}

// Changes the control's time; the pose follows at the next sampleAnimations. The result is also
// true when a part has nothing playing in the slot, and the walk ends at that part. False means a
// slot out of range or a part without an instance.
bool GrannyModel::setAnimationClock(int32_t slot, float clock) {
  if (!isAnimationSlot(slot)) return false;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    if (!part.instance) return false;
    if (!part.slots[slot].control) return true;
    granny::GrannySetControlClock(part.slots[slot].control, clock);
  }
  return true;
}

void GrannyModel::loadAnimation(int32_t slot) {
  if (!isAnimationSlot(slot)) return;
  const char16_t* name = animationFiles_[slot];
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    GrannySlotRecord& record = part.slots[slot];
    if (!part.instance || record.file || name[0] == 0) return;
    // A refused or unreadable file leaves its reference behind, and this drops it before the name
    // is looked up again.
    if (record.fileRef) record.fileRef->releaseDataFileRef();
    record.fileRef = core::gGameFileSystem().findMeshFile(name);
    granny::granny_file* read = readRuntimeFile(record.fileRef);
    if (!read) {
      core::showErrorBox(u"Error - can't find or load file %s", name);
      return;
    }
    const granny::granny_file_info* info = granny::GrannyGetFileInfo(read);
    // A refused file is not kept: playing it would reach for an animation it lacks.
    if (!info) {
      granny::GrannyFreeFile(read);
      return;
    }
    if (info->ModelCount > 0) {
      core::showErrorBox(u"Error - animation file %s contains model data(%ld)", name, info->ModelCount);
      granny::GrannyFreeFile(read);
      return;
    }
    // Exactly one animation is required because playAnimation takes the first entry without
    // choosing.
    if (info->AnimationCount != 1) {
      granny::GrannyFreeFile(read);
      return;
    }
    granny::GrannyFreeFileSection(read, 1);
    granny::GrannyFreeFileSection(read, 5);
    // Set last, so a slot that has a file has passed the checks above. Each part keeps its own
    // copy, which releaseModel frees with the part.
    record.file = read;
  }
}

void GrannyModel::playAnimation(int32_t slot, float easeIn, float) {
  if (!isAnimationSlot(slot)) return;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    if (!part.instance) return;
    GrannySlotRecord& record = part.slots[slot];
    // A slot loads its file on first use. Calling loadAnimation beforehand moves that cost away
    // from the first play.
    if (!record.file) {
      if (animationFiles_[slot][0] == 0) {
        core::gLog().debugPrint(u"WARNING: trying to switch to animation that doesn't exist: %s",
                                animationSlotName(slot));
        return;
      }
      loadAnimation(slot);
      if (!record.file) return;
    }
    const granny::granny_file_info* info = granny::GrannyGetFileInfo(record.file);
    if (!info || info->AnimationCount < 1) return;
    granny::granny_control* control = granny::GrannyPlayControlledAnimation(0.0f, info->Animations[0], part.instance);
    // Returning before the old control is retired means that a failed start leaves the slot's
    // current animation running.
    if (!control) return;
    // The slot's previous control would otherwise run and blend in forever.
    if (record.control) retireControl(record.control);
    record.control = control;
    // Measured on the first play of the record and reused later. The loop count is set to 1 for
    // the measurement so that the result is the length of one pass; the wanted count is set
    // further down.
    if (record.duration < FLT_EPSILON) {
      granny::GrannySetControlLoopCount(control, 1);
      record.duration = granny::GrannyGetControlDuration(control);
    }
    // Turns fractions into times and arms the markers again: with a duration of 2.0, a fraction of
    // 0.25 gives the time 0.5. A fraction below -FLT_EPSILON leaves the marker's time untouched.
    for (AnimationMarker& marker : markers_[slot]) {
      if (marker.fraction >= -FLT_EPSILON) marker.time = record.duration * marker.fraction;
      marker.fired = 0;
    }
    granny::GrannySetControlLoopCount(control, record.loop ? 0 : 1);
    // Other slots are not eased out here, so their controls go on contributing to the pose until
    // the caller stops them.
    granny::GrannyEaseControlIn(control, easeIn, true);
  }
}

void GrannyModel::stopAnimation(int32_t slot, float easeOut) {
  if (!isAnimationSlot(slot)) return;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannySlotRecord& record = parts_.items[p]->slots[slot];
    if (!record.control) continue;
    if (easeOut > 0.0f) {
      granny::GrannySetControlEaseOut(record.control, true);
      continue;
    }
    const float end = granny::GrannyEaseControlOut(record.control, easeOut);
    granny::GrannyCompleteControlAt(record.control, end);
    granny::GrannyFreeControlOnceUnused(record.control);
    // The runtime may free the control from now on. Clearing the pointer keeps setAnimationClock,
    // setAnimationLoop and the next playAnimation from reaching for it.
    record.control = nullptr;
  }
}

void GrannyModel::sampleAnimations() {
  // One scratch pose is enough, because the world pose of a part is built from it before the next
  // part overwrites it. It must have room for this part's bones, which loadModel saw to.
  granny::granny_local_pose* shared = gAnimationSystem().sharedLocalPose;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    if (!part.instance) return;
    granny::GrannySampleModelAnimations(part.instance, 0, part.boneCount, shared);
    // The identity offset keeps the result in model space. The world matrix is applied when the
    // model is drawn or its boxes are collected.
    granny::GrannyBuildWorldPose(granny::GrannyGetSourceSkeleton(part.instance), 0, part.boneCount, shared, kIdentity,
                                 part.worldPose);
    granny::GrannyFreeCompletedModelControls(part.instance);
  }
}

// ---------------------------------------------------------------- drawing

bool GrannyModel::drawModel(const float* worldMatrix, const float* sceneColour, const float* unitColour,
                            TextureHandle textureOverride, int32_t, int32_t, bool) {
  // Draws the poses left by the last sampling and does not sample itself. Having no renderer
  // counts as success. A false result comes from drawMeshRecord when a mesh without textures finds
  // no default texture either, and it ends the drawing of the remaining meshes.
  RendererBase* r = gRenderer;
  if (!r) return true;
  const bool showBoxes = core::gConfig().getConfigInt(cfg::kShowBoundingBox) != 0;
  const d3dx::Matrix& world = matrixOf(worldMatrix);
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    const float* composite = granny::GrannyGetWorldPoseComposite4x4Array(part.worldPose);
    for (uint32_t m = 0; m < part.meshes.count; ++m) {
      GrannyMeshRecord& record = *part.meshes.items[m];
      if (!drawMeshRecord(record, composite, worldMatrix, sceneColour, unitColour, textureOverride)) return false;
      if (!showBoxes || !record.mesh) continue;
      const int32_t* toBone = granny::GrannyGetMeshBindingToBoneIndices(record.binding);
      for (int32_t b = 0; toBone && b < record.mesh->BoneBindingCount; ++b) {
        const granny::granny_bone_binding& bone = record.mesh->BoneBindings[b];
        const float* boneWorld = granny::GrannyGetWorldPose4x4(part.worldPose, toBone[b]);
        if (!boneWorld || !hasExtent(bone)) continue;
        d3dx::Matrix placed;
        // Vectors are rows here, so the left matrix acts first: bone to model, then model to
        // world.
        d3dx::matrixMultiply(&placed, d3dx::asMatrix(boneWorld), &world);
        const core::BoundingBox box = boneBox(bone, placed);
        static const float kYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
        r->drawBox(lo, hi, kYellow, kIdentity, 0.0f);
      }
    }
  }
  return true;
}

bool GrannyModel::drawMeshRecord(GrannyMeshRecord& record, const float* composite, const float* worldMatrix,
                                 const float* sceneColour, const float* unitColour, TextureHandle textureOverride) {
  RendererBase* r = gRenderer;
  const granny::granny_mesh* mesh = record.mesh;
  const int32_t* toBone = granny::GrannyGetMeshBindingToBoneIndices(record.binding);
  const int32_t vertexCount = granny::GrannyGetMeshVertexCount(mesh);
  const int32_t indexCount = granny::GrannyGetMeshIndexCount(mesh);
  // A mesh with nothing to draw is reported as success, so drawModel goes on with the next one.
  if (!mesh || vertexCount <= 0 || indexCount <= 0) return true;
  d3dx::Matrix placed = matrixOf(worldMatrix);
  if (record.rigid) {
    if (record.rendererMesh == -1) return true;  // never uploaded
    if (composite && toBone) {
      // A rigid mesh follows the bone of its first binding. Composite matrices lie one after
      // another, sixteen floats each, so bone 3 starts at float 48. The composite is used, not the
      // bone's plain matrix, because the vertices are stored in the rest pose and that has to be
      // undone first.
      d3dx::matrixMultiply(&placed, d3dx::asMatrix(composite + static_cast<size_t>(toBone[0]) * 16),
                           &matrixOf(worldMatrix));
    }
  } else {
    if (!record.deformer || !composite || !toBone) return true;  // its set-up stopped
    // Lock flag: force the discard, so the vertices start at the buffer's beginning.
    VertexBatchWriter* w =
        r->createDynamicMesh(platform::d3d9::D3DLOCK_DISCARD, &record.rendererMesh, static_cast<uint32_t>(vertexCount),
                             static_cast<uint32_t>(indexCount), true);
    if (!w) return true;
    const bool written = w->vertexWrite && w->indexWrite;
    if (written) {
      granny::GrannyDeformVertices(record.deformer, toBone, composite, vertexCount, granny::GrannyGetMeshVertices(mesh),
                                   w->vertexWrite);
      w->pendingVertices = static_cast<uint32_t>(vertexCount);
      granny::GrannyCopyMeshIndices(mesh, 2, w->indexWrite);
      w->pendingIndices = static_cast<uint32_t>(indexCount);
    }
    // Unlocks before the early return below, so a buffer without write pointers is not left
    // locked.
    r->unlockMesh(w);
    if (!written) return true;
  }
  const int32_t groupCount = granny::GrannyGetMeshTriangleGroupCount(mesh);
  const granny::granny_tri_material_group* groups = granny::GrannyGetMeshTriangleGroups(mesh);
  for (int32_t g = 0; groups && g < groupCount; ++g) {
    const granny::granny_tri_material_group& group = groups[g];
    TextureHandle texture = kNoTexture;
    if (record.textures.count == 0) {
      texture = gTextureManager().defaultHandle();
      if (texture == kNoTexture) return false;
    } else {
      const auto material = static_cast<uint32_t>(group.MaterialIndex);
      // Read as unsigned, a MaterialIndex of -1 becomes 4294967295, fails the range test and falls
      // back to the first texture, like an index past the end.
      texture = record.textures.items[material < record.textures.count ? material : 0];
    }
    // Replaces the texture of every group, and the alpha mode tested below is then that of the
    // override.
    if (textureOverride != kNoTexture) texture = textureOverride;
    TextureRecord* textureRecord = textureAt(texture);
    const int32_t alpha = textureRecord ? textureAlphaMode(textureRecord) : 1;
    // Groups count in triangles and drawMesh in indices: a TriFirst of 10 starts at index 30.
    const uint32_t firstIndex = 3u * static_cast<uint32_t>(group.TriFirst);
    const auto triangles = static_cast<uint32_t>(group.TriCount);
    if ((alpha == 3 || alpha == 4) && r->cullMode != 2) {
      // See-through surfaces show both sides: the far side first.
      const int32_t cull = r->cullMode;
      // Swaps modes 0 and 1 for the extra pass. The mode is shared renderer state, so it is put
      // back before the normal pass and whatever is drawn next.
      r->setCullMode(cull == 0 ? 1 : 0);
      r->drawMesh(record.rendererMesh, static_cast<uint32_t>(vertexCount), firstIndex, triangles, texture,
                  placed.data(), sceneColour, unitColour);
      r->setCullMode(cull);
    }
    r->drawMesh(record.rendererMesh, static_cast<uint32_t>(vertexCount), firstIndex, triangles, texture, placed.data(),
                sceneColour, unitColour);
  }
  return true;
}

// ---------------------------------------------------------------- bones

template <class Visit>
void GrannyModel::forEachBone(Visit&& visit) {
  // Numbers bone bindings, not skeleton bones, in the order part, mesh, binding. If the first mesh
  // has 3 bindings, binding 1 of the second is number 4, and a bone bound to two meshes has two
  // numbers. findBone, boneWorldMatrix and collectBoneBoxes share this numbering, so a change to
  // the walk changes the meaning of indices callers hold. A visitor returns true to stop.
  int32_t overall = 0;
  for (uint32_t p = 0; p < parts_.count; ++p) {
    GrannyModelPart& part = *parts_.items[p];
    for (uint32_t m = 0; m < part.meshes.count; ++m) {
      GrannyMeshRecord& record = *part.meshes.items[m];
      if (!record.mesh) continue;
      for (int32_t b = 0; b < record.mesh->BoneBindingCount; ++b, ++overall) {
        if (visit(part, record, b, overall)) return;
      }
    }
  }
}

int32_t GrannyModel::findBone(const char16_t* name, int32_t n) {
  if (!name || n < 0) return -1;
  char narrow[kBoneNameBytes];
  core::wideToNarrow(narrow, name, sizeof narrow);
  const size_t length = std::strlen(narrow);
  int32_t found = -1, seen = 0;
  forEachBone([&](GrannyModelPart&, GrannyMeshRecord& record, int32_t b, int32_t overall) {
    if (!prefixMatches(record.mesh->BoneBindings[b].BoneName, narrow, length)) return false;
    // n counts from 0. For n = 1 the first match tests 0 < 1 and is passed over, the second tests
    // 1 < 1 and is taken. With too few matches the result stays -1.
    if (seen++ < n) return false;
    found = overall;
    return true;
  });
  return found;
}

int32_t GrannyModel::findBoneById(int32_t boneId, int32_t n) {
  const char* name = boneNameById(boneId);
  if (!name) return -1;
  char16_t wide[kBoneNameBytes];
  core::narrowToWide(wide, name, kBoneNameBytes);
  // The name behind the id is thus treated as a prefix without regard to case, and n picks among
  // several matches.
  return findBone(wide, n);
}

// The n that findBone accepts for the same name runs from 0 to this count minus 1.
int32_t GrannyModel::countBonesWithPrefix(const char16_t* name) {
  if (!name) return 0;
  char narrow[kBoneNameBytes];
  core::wideToNarrow(narrow, name, sizeof narrow);
  const size_t length = std::strlen(narrow);
  int32_t count = 0;
  forEachBone([&](GrannyModelPart&, GrannyMeshRecord& record, int32_t b, int32_t) {
    if (prefixMatches(record.mesh->BoneBindings[b].BoneName, narrow, length)) ++count;
    return false;
  });
  return count;
}

// The matrix is relative to the model, because sampleAnimations builds the pose without a world
// matrix; the caller has to apply that. It points into the part's pose, so its values change with
// the next sampling and the pointer dies with releaseModel.
const float* GrannyModel::boneWorldMatrix(int32_t index) {
  if (index < 0) return nullptr;
  const float* matrix = nullptr;
  forEachBone([&](GrannyModelPart& part, GrannyMeshRecord& record, int32_t b, int32_t overall) {
    if (overall != index) return false;
    const int32_t* toBone = granny::GrannyGetMeshBindingToBoneIndices(record.binding);
    matrix = toBone ? granny::GrannyGetWorldPose4x4(part.worldPose, toBone[b]) : nullptr;
    return true;
  });
  return matrix;
}

void GrannyModel::logBones() {
  forEachBone([](GrannyModelPart&, GrannyMeshRecord& record, int32_t b, int32_t overall) {
    // The second number is the index that boneWorldMatrix takes.
    core::gLog().debugPrint(u"%ld:%ld:%S", b, overall, record.mesh->BoneBindings[b].BoneName);
    return false;
  });
}

bool GrannyModel::collectBoneBoxes(const float* worldMatrix, ExtentBoxList* list, BoneBoxList* boneBoxes) {
  // Emptied first, so the list describes this call alone. Both outputs are optional.
  if (list) emptyExtentBoxList(*list);
  const d3dx::Matrix& world = matrixOf(worldMatrix);
  forEachBone([&](GrannyModelPart& part, GrannyMeshRecord& record, int32_t b, int32_t overall) {
    const granny::granny_bone_binding& bone = record.mesh->BoneBindings[b];
    // Entries are found by overall bone number. A bone past the end of the list, or with an empty
    // or disabled entry, gets no corners but is still added to the extent list.
    BoneBoxDef* def =
        boneBoxes && static_cast<uint32_t>(overall) < boneBoxes->count ? boneBoxes->items[overall] : nullptr;
    if (def && !def->enabled) def = nullptr;
    if (def) setBoxCorners(*def, bone.OBBMin, bone.OBBMax);
    const int32_t* toBone = granny::GrannyGetMeshBindingToBoneIndices(record.binding);
    const float* boneWorld = toBone ? granny::GrannyGetWorldPose4x4(part.worldPose, toBone[b]) : nullptr;
    d3dx::Matrix m;
    // A missing bone matrix counts as identity, so the box is then placed by the world matrix
    // alone.
    d3dx::matrixMultiply(&m, &matrixOf(boneWorld), &world);
    const core::BoundingBox box = boneBox(bone, m);
    if (list) {
      const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
      // Bones without extent are added as well, unlike in drawModel, so the order of the list
      // follows the overall bone numbers.
      appendExtentBoxFromCorners(*list, lo, hi, -1);
    }
    if (def) {
      def->visible = 1;
      // The eight corners are transformed one by one, which keeps the box turned with its bone,
      // whereas the extent box above is reduced to a minimum and a maximum.
      for (int c = 0; c < 8; ++c) {
        const d3dx::Vector3 corner{def->corners[c][0], def->corners[c][1], def->corners[c][2]};
        d3dx::Vector4 out;
        d3dx::vec3Transform(&out, &corner, &m);
        def->transformed[c][0] = out.x;
        def->transformed[c][1] = out.y;
        def->transformed[c][2] = out.z;
        def->transformed[c][3] = out.w;
      }
    }
    return false;
  });
  return true;
}

// ---------------------------------------------------------------- materials

bool GrannyModel::materialColor(float* rgba) {
  // Looks at the first texture of the first mesh in the first part. Without a mesh the colour is
  // the orange fallback and the result false; a mesh whose texture has no record gives black and
  // true, so the result tells the two cases apart.
  const GrannyMeshRecord* first =
      parts_.count && parts_.items[0]->meshes.count ? parts_.items[0]->meshes.items[0] : nullptr;
  static const float kNoMesh[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float* colour = kNoMesh;
  if (first) {
    TextureRecord* record = first->textures.count ? textureAt(first->textures.items[0]) : nullptr;
    colour = record ? textureAverageColor(record) : kBlack;
  }
  if (rgba) std::memcpy(rgba, colour, 4 * sizeof(float));
  return first != nullptr;
}

void GrannyModel::firstMaterialTexture(TextureHandle* out) {
  const GrannyMeshRecord* first =
      parts_.count && parts_.items[0]->meshes.count ? parts_.items[0]->meshes.items[0] : nullptr;
  // The handle is lent: the mesh record keeps it and releaseModel releases it, so the caller must
  // not release it.
  if (out) *out = first && first->textures.count ? first->textures.items[0] : kNoTexture;
}

}  // namespace render

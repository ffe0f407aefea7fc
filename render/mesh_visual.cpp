/*
 * Connects a named visual to the model that animates and draws it. The name selects the kind of
 * model, and loadVisual finds the mesh file and fills the model the first time it is needed; many
 * methods call it and then forward to the model. Drawing also measures the extent boxes and places
 * attached units on the model's bones through an installed drawer. The model can be null when the
 * name matches no kind, and in that case loading fails.
 */
#include "render/mesh_visual.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/model.h"
#include "render/renderer_base.h"
#include "render/visual_attachments.h"

namespace render {

using platform::d3dx::Matrix;

namespace {

constexpr float kClockStep = 1.1920929e-7f;

AttachedUnitDrawer* gAttachedUnitDrawer = nullptr;

// Built once on first use and shared, so callers may keep the reference.
const Matrix& identityMatrix() {
  static const Matrix identity = [] {
    Matrix m;
    platform::d3dx::matrixIdentity(&m);
    return m;
  }();
  return identity;
}

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix out;
  platform::d3dx::matrixMultiply(&out, &a, &b);
  return out;
}

// The attachment's unit and the world-pose matrix of its bone; false when either is missing.
bool attachedBone(Model* model, const VisualAttachment& attachment, const float** bone) {
  // A true result also proves that the drawer is installed, so the drawing loops use it without
  // testing again.
  if (!attachment.active || !gAttachedUnitDrawer || !gAttachedUnitDrawer->unitExists(attachment.unitId)) return false;
  *bone = model ? model->boneWorldMatrix(attachment.boneIndex) : nullptr;
  return *bone != nullptr;
}

}  // namespace

void installAttachedUnitDrawer(AttachedUnitDrawer* drawer) { gAttachedUnitDrawer = drawer; }
AttachedUnitDrawer* attachedUnitDrawer() { return gAttachedUnitDrawer; }

// Returns null when memory runs out instead of throwing.
Visual* makeMeshVisual() { return new (std::nothrow) MeshVisual; }

MeshVisual::~MeshVisual() { releaseVisual(); }

void MeshVisual::releaseVisual() {
  destroyModel();
  if (meshFile) meshFile->releaseDataFileRef();
  meshFile = nullptr;
}

void MeshVisual::destroyModel() {
  if (model) model->deleteModel(1);
  model = nullptr;
}

// Replaces the model by one of the kind that suits the current name, or by none. The new model is
// empty until loadVisual fills it.
void MeshVisual::makeModel() {
  destroyModel();
  const int32_t kind = modelKindForFile(name);
  if (kind != kNoModel) model = gAnimationSystem().createModel(kind);
}

// With a null or empty text the current name stays and loaded is cleared, so that the next use
// loads again.
bool MeshVisual::initVisual(const char16_t* text, int32_t, int32_t) {
  if (text && *text) {
    setVisualName(*this, text);
    makeModel();
    return true;
  }
  makeModel();
  loaded = 0;
  return true;
}

// Loads once and returns true at once afterwards. With full set it also measures ownBoxes;
// drawVisual passes false because it measures while drawing. A failure leaves loaded clear, so the
// next call tries again.
bool MeshVisual::loadVisual(bool full) {
  if (loaded) return true;
  core::GameFileSystem& files = core::gGameFileSystem();
  if (meshFile) meshFile->releaseDataFileRef();  // from a load before a rebuild
  meshFile = files.findMeshFile(name ? name : u"");
  if (meshFile && meshFile->source == core::kDataFileMissing) {
    core::showErrorBox(u"Error - unable to find mesh %s", name ? name : u"");
    meshFile->releaseDataFileRef();
    // Renaming also recreates the model, since the fallback mesh may need a different kind.
    initVisual(kFallbackMeshName, -1, -1);
    meshFile = files.findMeshFile(kFallbackMeshName);
  }
  if (!meshFile || !model) return false;
  if (!model->loadModel(meshFile, &blended, &replaces, valueB, valueA, animated != 0, player != 0)) return false;
  if (full) {
    // The boxes are measured at clock 0.01 under the identity matrix, so they are in model space.
    model->setAnimationClock(0, 0.01f);
    if (!model->collectBoneBoxes(identityMatrix().data(), &ownBoxes, nullptr)) return false;
    updateExtentBounds(ownBoxes);
  }
  loaded = 1;
  return true;
}

void MeshVisual::setVisualClock(int32_t slot, float value) {
  if (!loadVisual(true)) return;
  // The comparison is with the last value passed on, not the last one received, so small changes
  // add up until they exceed the step.
  if (std::fabs(value - lastClock) < kClockStep) return;
  lastClock = value;
  model->setAnimationClock(slot, value);
  clock = value;
}

void MeshVisual::playVisualAnimation(int32_t slot, float easeIn, float value) {
  if (loadVisual(true)) model->playAnimation(slot, easeIn, value);
}

void MeshVisual::stopVisualAnimation(int32_t slot, float easeOut) {
  if (loadVisual(true)) model->stopAnimation(slot, easeOut);
}

// Does not trigger a load; the file name goes straight to the model if there is one.
void MeshVisual::setVisualAnimationFile(int32_t slot, const char16_t* fileName) {
  if (model) model->setAnimationFile(slot, fileName);
}

void MeshVisual::sampleVisualAnimations() {
  if (model) model->sampleAnimations();
}

bool MeshVisual::visualHasAnimation(int32_t slot) { return model && model->hasAnimation(slot); }

bool MeshVisual::drawVisual(const float* worldMatrix, ExtentBoxList* boxes, BoneBoxList* boneBoxes,
                            const float* sceneColour, const float* unitColour, int32_t, AttachmentList* attachments,
                            TextureHandle textureOverride, int32_t roomId, int32_t value, bool update) {
  bool firstDraw = false;
  if (!loaded) {
    if (!loadVisual(false)) return false;
    firstDraw = true;
  }
  if (player && gRenderer) gRenderer->drawKind = 2;
  const bool drawn = model->drawModel(worldMatrix, sceneColour, unitColour, textureOverride, roomId, value, update);
  // Reset before the result is checked, so a failed draw does not leave the player's kind set for
  // later draws.
  if (player && gRenderer) gRenderer->drawKind = -1;
  if (!drawn) return false;

  // Stands in when the caller wants no boxes, because the first draw needs a list to fill ownBoxes
  // from.
  ExtentBoxList scratch;
  ExtentBoxList& list = boxes ? *boxes : scratch;
  model->collectBoneBoxes(worldMatrix, &list, boneBoxes);
  if (firstDraw) {
    assignExtentBoxList(ownBoxes, list);
    updateExtentBounds(ownBoxes);
  }

  if (!attachments) return true;
  const Matrix& world = *platform::d3dx::asMatrix(worldMatrix);
  for (uint32_t i = 0; i < attachments->count; ++i) {
    const VisualAttachment& attachment = attachments->items[i];
    const float* bone = nullptr;
    if (!attachedBone(model, attachment, &bone)) continue;
    // The bone's scale is the holder's, not the attached unit's: take it out.
    const Matrix m = multiply(*platform::d3dx::asMatrix(bone), world);
    platform::d3dx::Vector3 scale{1.0f, 1.0f, 1.0f};
    platform::d3dx::Quaternion rotation;
    platform::d3dx::Vector3 translation;
    platform::d3dx::matrixDecompose(&scale, &rotation, &translation, &m);
    // The largest axis is used for all three, so the correction is uniform and does not distort
    // the unit.
    const float s = std::max({scale.x, scale.y, scale.z});
    Matrix unscale;
    platform::d3dx::matrixScaling(&unscale, 1.0f / s, 1.0f / s, 1.0f / s);
    // Applied from left to right: offset, then the inverse scale, then the bone in the world. With
    // a scale of 2, an offset of 1 shrinks to 0.5 and grows back to 1, so offsets keep their
    // length too.
    const Matrix placed = multiply(multiply(*platform::d3dx::asMatrix(attachment.offset), unscale), m);
    // The first unit that fails to draw ends the loop, and the rest are not drawn.
    if (!gAttachedUnitDrawer->drawAttachedUnit(attachment.unitId, placed.data(), attachment.value)) return false;
  }
  return true;
}

void MeshVisual::collectVisualExtentBoxes(ExtentBoxList* boxes, BoneBoxList* boneBoxes, const float* worldMatrix) {
  if (!boxes) return;
  // Emptied before loading, so that a failed load gives an empty list and not old boxes.
  emptyExtentBoxList(*boxes);
  if (!loadVisual(true)) return;
  model->collectBoneBoxes(worldMatrix, boxes, boneBoxes);
  updateExtentBounds(*boxes);
}

bool MeshVisual::drawVisualDecals(const float* worldMatrix, int32_t placement, AttachmentList* attachments) {
  if (decals.count == 0) return true;
  // Measured only while the list is empty and then reused, in model space, so the boxes do not
  // follow the animation.
  if (decalBoxes.count == 0) collectVisualExtentBoxes(&decalBoxes, nullptr, identityMatrix().data());

  const float* c = decalBoxes.centre;
  bool move = true;
  float to[3] = {0.0f, 0.0f, 0.0f};
  // Zero or more selects a box and uses its centre. The values -199 to -195 derive a point from
  // the centre of all the boxes. With a missing box or another negative value the decals are not
  // moved.
  if (placement >= 0) {
    const ExtentBox* box = extentBoxAt(decalBoxes, static_cast<uint32_t>(placement));
    move = box != nullptr;
    if (box) {
      for (int a = 0; a < 3; ++a) to[a] = (box->min[a] + box->max[a]) * 0.5f;
    }
  } else if (placement == -198) {
    to[0] = c[0], to[1] = c[1], to[2] = c[2];
  } else if (placement == -199) {
    to[0] = c[0], to[1] = 0.0f, to[2] = c[2];
  } else if (placement == -197) {
    to[0] = c[0], to[1] = c[1], to[2] = 0.0f;
  } else if (placement == -196) {
    to[0] = c[0], to[1] = c[1] + 0.1f, to[2] = c[2];
  } else if (placement == -195) {
    to[0] = c[0], to[1] = c[1] - 0.3f, to[2] = c[2];
  } else {
    move = false;
  }
  const Matrix& world = *platform::d3dx::asMatrix(worldMatrix);
  Matrix w = world;
  if (move) {
    Matrix p;
    platform::d3dx::matrixTranslation(&p, to[0], to[1], to[2]);
    // The translation comes before the world matrix, so the shift is in model space and turns with
    // the visual.
    w = multiply(p, world);
  }

  const float* lo = decalBoxes.overallMin;
  const float* hi = decalBoxes.overallMax;
  for (uint32_t i = 0; i < decals.count; ++i) {
    const Decal& decal = decals.items[i];
    const float* t = decal.offset;
    // The quad reaches 0.1 past the boxes on each side: limits of -1 and 1 without an offset give
    // -1.1 to 1.1.
    const float x0 = lo[0] - 0.1f + t[0], x1 = hi[0] + 0.1f + t[0];
    const float z0 = lo[2] - 0.1f + t[2], z1 = hi[2] + 0.1f + t[2];
    if (decal.type == 1) {
      // Type 1 lies at the bottom of the boxes facing up, raised slightly so that it does not
      // coincide with a floor at that height.
      const float y = lo[1] + t[1] + 0.001f;
      const float q[4][3] = {{x0, y, z1}, {x1, y, z1}, {x0, y, z0}, {x1, y, z0}};
      const float normal[3] = {0.0f, 1.0f, 0.0f};
      if (gRenderer) gRenderer->drawDecalQuad(w.data(), q[0], q[1], q[2], q[3], normal, decal.texture);
    } else if (decal.type == 2) {
      // Type 2 lies just below the top of the boxes and faces down, with the corners in a
      // different order to match.
      const float y = hi[1] + t[1] - 0.001f;
      const float q[4][3] = {{x1, y, z0}, {x0, y, z0}, {x1, y, z1}, {x0, y, z1}};
      const float normal[3] = {0.0f, -1.0f, 0.0f};
      if (gRenderer) gRenderer->drawDecalQuad(w.data(), q[0], q[1], q[2], q[3], normal, decal.texture);
    } else if (decal.type == 3) {
      // Type 3 stands upright on the side of greatest x and faces back along -x. Other types draw
      // nothing.
      const float x = hi[0] + t[0];
      const float y0 = lo[1] - 0.1f + t[1], y1 = hi[1] + 0.1f + t[1];
      const float q[4][3] = {{x, y1, z1}, {x, y1, z0}, {x, y0, z1}, {x, y0, z0}};
      const float normal[3] = {-1.0f, 0.0f, 0.0f};
      if (gRenderer) gRenderer->drawDecalQuad(w.data(), q[0], q[1], q[2], q[3], normal, decal.texture);
    }
  }

  if (!attachments) return true;
  for (uint32_t i = 0; i < attachments->count; ++i) {
    const VisualAttachment& attachment = attachments->items[i];
    const float* bone = nullptr;
    if (!attachedBone(model, attachment, &bone)) continue;
    // Uses the shifted matrix, so attached units' decals move with the placement. The bone's scale
    // stays in, unlike in drawVisual.
    const Matrix m = multiply(*platform::d3dx::asMatrix(bone), w);
    if (!gAttachedUnitDrawer->drawAttachedUnitDecals(attachment.unitId, m.data(), attachment.value)) return false;
  }
  return true;
}

void MeshVisual::setVisualMoveDistance(int32_t slot, float distance) {
  // The result is not needed: the distance is passed on even after a failed load, as long as there
  // is a model.
  loadVisual(true);
  if (model) model->setAnimationMoveDistance(slot, distance);
}

void MeshVisual::setVisualAnimationLoop(int32_t slot, bool loop) {
  loadVisual(true);
  if (model) model->setAnimationLoop(slot, loop);
}

// Does not load the visual, unlike the duration below, and gives 0 only when there is no model.
float MeshVisual::visualMoveDistance(int32_t slot) { return model ? model->animationMoveDistance(slot) : 0.0f; }

float MeshVisual::visualAnimationDuration(int32_t slot) {
  return loadVisual(true) ? model->animationDuration(slot) : 0.0f;
}

// Returns -1 when the visual cannot be loaded, as do the other bone lookups.
int32_t MeshVisual::findVisualBoneById(int32_t boneId, int32_t n) {
  return loadVisual(true) ? model->findBoneById(boneId, n) : -1;
}

int32_t MeshVisual::findVisualBone(const char16_t* boneName, int32_t n) {
  return loadVisual(true) ? model->findBone(boneName, n) : -1;
}

void MeshVisual::logVisualBones() {
  if (loadVisual(true)) model->logBones();
}

int32_t MeshVisual::countVisualBonesWithPrefix(const char16_t* prefix) {
  return loadVisual(true) ? model->countBonesWithPrefix(prefix) : -1;
}

bool MeshVisual::visualColor(float* rgba) {
  if (loadVisual(true)) return model->materialColor(rgba);
  // When loading fails the caller still gets a usable colour, an opaque orange, along with false.
  if (rgba) {
    rgba[0] = 1.0f;
    rgba[1] = 0.5f;
    rgba[2] = 0.0f;
    rgba[3] = 1.0f;
  }
  return false;
}

void MeshVisual::visualTexture(TextureHandle* out) {
  if (loadVisual(true)) {
    model->firstMaterialTexture(out);
  } else if (out) {
    *out = -1;
  }
}

// Null without a model; a model may also return null, so callers must check.
AnimationMarker* MeshVisual::visualAnimationSlot(int32_t slot) {
  return model ? model->animationSlotRecord(slot) : nullptr;
}

void MeshVisual::setVisualAnimationMarker(int32_t slot, int32_t eventId, float fraction) {
  if (model) model->setAnimationMarker(slot, eventId, fraction);
}

}  // namespace render

/*
 * Turns a name and a column record into a drawable piece in two stages. initVisual only settles
 * shape, style, sizes and texture; the mesh waits until a draw or a box query passes through
 * ensureBuilt, which has loadVisual choose a builder and run it. The builder's localBox then feeds
 * both the stored box list and the lists handed to callers. The texture and mesh references
 * gathered on the way go back in releaseVisual.
 */
#include "geometry/decor/pillar_visual.h"

#include <bit>
#include <new>

#include "core/bounding_box.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "geometry/decor/decor_builders.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/columns.h"
#include "world/registry/dungeon_registry.h"

namespace geometry {

namespace {

constexpr uint32_t kTexturePathUnits = 260;
constexpr int32_t kRoomDrawMode = 5;

// Ignores ASCII case only. A name shorter than three letters fails at its terminator, so nothing
// behind it is read: "ru" stops at index 2.
bool startsWithRug(const char16_t* name) {
  const char16_t rug[] = u"rug";
  for (int i = 0; i < 3; ++i) {
    const char16_t c = (name[i] >= u'A' && name[i] <= u'Z') ? static_cast<char16_t>(name[i] + 32) : name[i];
    if (c != rug[i]) return false;
  }
  return true;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// Beams have no cross or octagonal mesh of their own and fall back to the square one. A rug is
// chosen by shape alone, whatever its style.
DecorBuilder decorBuilderFor(int32_t shape, int32_t style) {
  switch (shape) {
    case kDecorPillar:
      switch (style) {
        case kColumnSquare: return buildSquareColumn;
        case kColumnRound: return buildRoundColumn;
        case kColumnCross: return buildCrossColumn;
        case kColumnOctagonal: return buildOctagonalColumn;
        default: return nullptr;
      }
    case kDecorCrossbeam:
      switch (style) {
        case kColumnSquare:
        case kColumnCross:
        case kColumnOctagonal: return buildSquareColumn;
        case kColumnRound: return buildRoundColumn;
        default: return nullptr;
      }
    case kDecorRug: return buildRug;
    default: return nullptr;
  }
}

// The base destructor could no longer reach this override, so the release has to happen here.
PillarVisual::~PillarVisual() { releaseVisual(); }

// Before the first build meshId is -1, which no cache record holds, so that release changes
// nothing.
void PillarVisual::releaseVisual() {
  render::releaseTexture(&texture);
  releaseDecorMesh(&meshId);
  delete[] boxes.items;
  boxes.items = nullptr;
  boxes.count = boxes.capacity = 0;
}

// An empty name succeeds without choosing a shape. A fresh visual then keeps shape -1, for which
// decorBuilderFor has no builder.
bool PillarVisual::initVisual(const char16_t* text, int32_t roomId, int32_t columnIndex) {
  if (!text || !*text) {
    built = false;
    buildFailed = false;
    return true;
  }
  if (core::equalNoCase(text, u"pillar")) {
    shape = kDecorPillar;
  } else if (core::equalNoCase(text, u"crossbeam")) {
    shape = kDecorCrossbeam;
  } else if (startsWithRug(text)) {
    shape = kDecorRug;
  } else {
    return false;
  }
  render::setVisualName(*this, text);
  if (shape == kDecorRug) {
    char16_t path[kTexturePathUnits] = {};
    core::copyText(path, kTexturePathUnits, text);
    const size_t used = core::textLength(path);
    // The suffix gets only the units left: "rug_red" uses 7 of the 260, so 253 remain for it and
    // the terminator.
    core::copyText(path + used, kTexturePathUnits - used, u".tex");
    texture = render::acquireTexture(path, 1, 0);
    style = kDecorRugStyle;
    return true;
  }
  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  const world::Room* room = instance ? world::roomAt(instance, roomId) : nullptr;
  uint32_t sizes[3] = {};
  uint32_t styleBits = 0, textureBits = 0;
  // A missing room or record leaves nothing to draw.
  if (!world::columnInfoAt(room, columnIndex, sizes, &styleBits, &textureBits)) return false;
  // The sizes arrive as raw 32-bit words holding float patterns. The word 0x3F800000 has to become
  // 1.0; an ordinary conversion would give 1065353216.
  sizeA = std::bit_cast<float>(sizes[0]);
  sizeB = std::bit_cast<float>(sizes[1]);
  sizeC = std::bit_cast<float>(sizes[2]);
  style = static_cast<int32_t>(styleBits);
  texture = static_cast<render::TextureHandle>(textureBits);
  // The handle was copied out of the column record, not acquired, so this visual adds the
  // reference that releaseVisual later gives back.
  if (render::TextureRecord* record = render::textureAt(texture)) {
    ++record->references;
  } else {
    texture = -1;  // nothing to give back
  }
  // Style -1 counts as failure, but the texture reference is already held by then and goes back
  // with the visual.
  return style != -1;
}

// The builder must run first, because the box list is made from the localBox it sets. The built
// flag is not tested here; that is the task of ensureBuilt.
bool PillarVisual::loadVisual(bool) {
  const DecorBuilder builder = decorBuilderFor(shape, style);
  if (!builder || !builder(*this)) return false;
  render::emptyExtentBoxList(boxes);
  render::appendExtentBox(boxes, localBox);
  render::updateExtentBounds(boxes);
  built = true;
  return true;
}

// Each outcome is remembered, so after a failure later draws return at once and the log gets one
// line instead of one per frame.
bool PillarVisual::ensureBuilt() {
  if (built) return true;
  if (buildFailed) return false;
  if (loadVisual(true)) return true;
  buildFailed = true;
  core::gLog().logWrite(u"decoration %s (shape %d, style %d) could not be built", name ? name : u"", shape, style);
  return false;
}

bool PillarVisual::drawVisual(const float* worldMatrix, render::ExtentBoxList* out, render::BoneBoxList*,
                              const float* sceneColour, const float* unitColour, int32_t, render::AttachmentList*,
                              render::TextureHandle textureOverride, int32_t, int32_t, bool) {
  if (!ensureBuilt()) return false;
  render::RendererBase* r = render::gRenderer;
  if (!r) return false;
  // The draw kind is renderer state shared with other draws, so it is set just for this mesh and
  // put back to -1 even when the draw fails.
  r->drawKind = kRoomDrawMode;
  const bool drawn =
      r->drawMesh(meshId, static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(firstIndex),
                  static_cast<uint32_t>(triangleCount), textureOverride == -1 ? texture : textureOverride, worldMatrix,
                  sceneColour, unitColour);
  r->drawKind = -1;
  // The caller's list is rewritten only after a successful draw; otherwise it keeps its old
  // contents.
  if (!drawn || !out) return drawn;
  render::emptyExtentBoxList(*out);
  render::appendExtentBox(*out, localBox);
  core::Matrix m;
  // The flat array is read row by row: element 13 goes to row 3, column 1. A null matrix stands
  // for the identity.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = worldMatrix ? worldMatrix[i] : kIdentity[i];
  for (uint32_t i = 0; i < out->count; ++i) {
    render::ExtentBox& e = out->items[i];
    core::BoundingBox b{{e.min[0], e.min[1], e.min[2]}, {e.max[0], e.max[1], e.max[2]}};
    core::transformBox(b, m);
    e.min[0] = b.min.x, e.min[1] = b.min.y, e.min[2] = b.min.z;
    e.max[0] = b.max.x, e.max[1] = b.max.y, e.max[2] = b.max.z;
  }
  // The items were changed in place, so the list's overall bounds have to be derived again.
  render::updateExtentBounds(*out);
  if (core::gConfig().getConfigInt(cfg::kShowBoundingBox) != 0 && out->count > 0) {
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // The box has already been through the world matrix; passing that matrix again would move it
    // twice.
    r->drawBox(out->items[0].min, out->items[0].max, red, kIdentity, 0.0f);
  }
  return true;
}

// The result is never null, even when the build fails; callers have to expect a list without
// boxes.
render::ExtentBoxList* PillarVisual::visualExtentBoxes() {
  ensureBuilt();
  return &boxes;
}

// Unlike drawVisual, this gives the box in local space, as the matrix argument is not used.
void PillarVisual::collectVisualExtentBoxes(render::ExtentBoxList* out, render::BoneBoxList*, const float*) {
  const bool ready = ensureBuilt();
  if (!out) return;
  render::emptyExtentBoxList(*out);
  // An unbuilt piece has no box to give.
  if (ready) render::appendExtentBox(*out, localBox);
}

// Without a texture record rgba stays untouched and the answer is still true, so the caller should
// set a default first.
bool PillarVisual::visualColor(float* rgba) {
  if (render::TextureRecord* record = render::textureAt(texture)) {
    const float* c = render::textureAverageColor(record);
    for (int i = 0; i < 4; ++i) rgba[i] = c[i];
  }
  return true;
}

// Gives null instead of throwing when the object cannot be allocated.
render::Visual* makePillarVisual() { return new (std::nothrow) PillarVisual; }

}  // namespace geometry

/*
 * Builds a room's walls in two passes over its wall segments. The first lays inner panels, masonry
 * and caps in one batch; the second lays a reversed copy of the walls as back faces in another. In
 * both, buildWallPanels walks slots and stories, starts from the plan's defaults, lets a room
 * opening or a portal change them, hands the panel to buildOpening and records it in
 * room.terrainOpenings. That list is emptied when a build starts, so panels must come before
 * whatever reads it.
 */
#include "geometry/walls/terrain_walls.h"

#include <algorithm>
#include <cmath>

#include "core/error_report.h"
#include "geometry/openings/crenel_opening.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/trims/room_trims.h"
#include "geometry/walls/masonry.h"
#include "geometry/walls/wall_caps.h"
#include "geometry/walls/wall_trim.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/trim_spec.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room_openings.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

using core::Vector3;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kTrimBuilt = 0.001f;
constexpr uint32_t kCeilingOpen = 0x1;
constexpr int32_t kCrenellationNone = 2;
constexpr uint32_t kColumnsAlongWalls = 0x800 | 0x1000 | 0x2000;  // walls, all, allCrossbeam
constexpr int32_t kTopFlat = 2;

// Placements count from 1 and the table from 0, so placement must be at least 1: zero would wrap
// around to a huge index.
const world::RoomTrim& trimOf(const world::Room& room, uint32_t placement) { return room.plan.trims[placement - 1]; }

void copyTrim(world::TrimDescription& to, const world::RoomTrim& from) {
  for (int i = 0; i < 4; ++i) to.sizes[i] = from.sizes[i];
  to.profile = static_cast<int32_t>(from.profile);
  to.placement = from.placement;
  to.texture = from.texture;
}

// This can only shrink the depth: a 0.5 arch in a 0.3 wall becomes 0.3, a 0.2 arch stays. A
// thickness near zero sets no limit.
void limitDepth(world::WallOpening& panel, const world::WallSegment& segment) {
  if (segment.thickness > kEpsilon && segment.thickness < panel.archDepth) panel.archDepth = segment.thickness;
}

// Scales the room's own sizes, not those already in the panel, so calling it again for the next
// story does not shrink the trim a second time.
void setFirstSizes(world::TrimDescription& to, const world::RoomTrim& from, float scale) {
  for (int i = 0; i < 3; ++i) to.sizes[i] = from.sizes[i] * scale;
}

// The rows are the local axes and the origin: x runs along the wall, y up and z along the given
// normal.
core::Matrix frame(const Vector3& x, const Vector3& z, const Vector3& origin) {
  return core::Matrix{
      {{x.x, x.y, x.z, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {z.x, z.y, z.z, 0.0f}, {origin.x, origin.y, origin.z, 1.0f}}};
}

// The portal whose side in this room stands in the wall's slot at story 0.
struct Door {
  world::Portal* portal = nullptr;
  world::PortalSide* near = nullptr;
  world::PortalSide* far = nullptr;
};

Door findDoor(world::Room& room, const world::WallSegment& segment, int32_t slot, bool backFace) {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  for (int32_t id : room.portalIds) {
    world::Portal* portal = world::portalAt(instance, id);
    world::PortalSide* side = world::nearPortalSide(portal, room.id());
    if (!side || side->wallIndex != segment.index || side->openingKey != 0) continue;
    // A back face starts at the wall's other end, so its slots count the other way: of 5 panels,
    // slot 1 is slot 3 from behind.
    const int32_t at = backFace ? segment.panelCount - 1 - side->slotIndex : side->slotIndex;
    if (at != slot) continue;
    return Door{portal, side, side == &portal->sides[0] ? &portal->sides[1] : &portal->sides[0]};
  }
  return {};
}

float horizontalLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The panel becomes the doorway of the portal's side in this room.
void fitDoorway(world::Room& room, world::WallOpening& panel, const world::WallSegment& segment, const Door& door,
                float base) {
  // Side 0 of the portal sets the door's measures; side 1 takes over its width, height, top kind
  // and sill, so both rooms cut a matching hole. near is a reference into the portal, so the
  // portal itself changes here.
  world::PortalSide& near = *door.near;
  const world::PortalSide& far = *door.far;
  if (door.near == &door.portal->sides[0]) {
    panel.archDepth = near.hasDoor || near.doorUnitId >= 0 ? segment.thickness : 0.0f;
  } else {
    const float farHeight = far.ownBox.box.max.y - far.ownBox.box.min.y;
    world::placePortalSideSpan(near, room, segment, far.width, farHeight);
    near.openingTopKind = far.openingTopKind;
    if (room.plan.buildOutside) {
      panel.archDepth = 0.1f;
    } else {
      const float trims = std::max({0.0f, far.trims[0].sizes[0], far.trims[1].sizes[0], far.trims[2].sizes[0]});
      // Side 1 reaches through both walls: thicknesses of 0.4 and 0.3 with a largest far trim of
      // 0.1 give a depth of 0.6.
      panel.archDepth = segment.thickness + far.wallThickness - trims;
    }
    panel.sill = base + far.sill;
    near.sill = far.sill;
  }
  // Leaves this room's arch trim sizes in the side, where the fit of side 1 reads them as the far
  // trims to subtract. The loop relies on the three arch placements being consecutive.
  for (int i = 0; i < 3; ++i) near.trims[i].sizes[0] = trimOf(room, world::kTrimArchVertical + i).sizes[2];
  panel.archWidth = near.width;
  // The side's top is in room coordinates and the base a height over the
  // floor: measured from the floor, a room on an upper floor gets the same door.
  panel.archHeight = near.ownBox.box.max.y - room.plan.box.min.y - base;
  panel.openingTopKind = near.openingTopKind;
  panel.openBack = 1;
}

}  // namespace

// Sets the defaults a slot starts from, before its own opening or door overrides them. The style
// bits come from the plan's openingStyle but the top kind from its wallStyle.
void initWallPanel(const world::Room& room, world::WallOpening& panel, const world::WallSegment& segment) {
  const world::RoomPlan& plan = room.plan;
  panel.closedEdges = 0;
  panel.faceColumns = static_cast<uint32_t>(std::max(plan.panelWidthTess, 0));
  panel.faceRows = static_cast<uint32_t>(std::max(plan.panelHeightTess, 0));
  panel.openingStyle = static_cast<int32_t>(plan.openingStyle);
  panel.openingTopKind = static_cast<int32_t>(plan.wallStyle);
  panel.pieceHeight = segment.panelHeight;
  panel.pieceLength = segment.panelWidth;
  panel.archHeight = plan.archHeight;
  panel.archWidth = plan.archWidth;
  panel.archDepth = plan.archDepth;
  panel.sill = plan.archBaseHeight;
  copyTrim(panel.trims[world::kOpeningArchVertical], trimOf(room, world::kTrimArchVertical));
  copyTrim(panel.trims[world::kOpeningArchHorizontal], trimOf(room, world::kTrimArchHorizontal));
  copyTrim(panel.trims[world::kOpeningArchThreshold], trimOf(room, world::kTrimArchThreshold));
}

// The bits are the panel's, so they may come from the plan or from a single opening. Later blocks
// overwrite earlier ones: with alcove and window both set, the trims end at full size, not at
// 0.85.
void adjustWallPanel(world::Room& room, world::WallOpening& panel, const world::WallSegment& segment) {
  const uint32_t bits = static_cast<uint32_t>(panel.openingStyle);
  const world::RoomTrim& vertical = trimOf(room, world::kTrimArchVertical);
  const world::RoomTrim& horizontal = trimOf(room, world::kTrimArchHorizontal);
  if (bits & kPanelAlcove) {
    setFirstSizes(panel.trims[world::kOpeningArchVertical], vertical, 0.85f);
    setFirstSizes(panel.trims[world::kOpeningArchHorizontal], horizontal, 0.85f);
    limitDepth(panel, segment);
  }
  if (bits & kPanelWindow) room.hasWindows = 1;
  if (bits & (kPanelNiche | kPanelWindow)) {
    setFirstSizes(panel.trims[world::kOpeningArchVertical], vertical, 1.0f);
    setFirstSizes(panel.trims[world::kOpeningArchHorizontal], horizontal, 1.0f);
    limitDepth(panel, segment);
  }
  if (bits & kPanelArrowSlits) {
    panel.archWidth = 0.2f;
    panel.archHeight = 1.5f;
    limitDepth(panel, segment);
  }
}

// segment and source must be different objects, because source is still read after segment has
// been written. The copy keeps the wall index and panel count, so the back face's panels are
// recorded under the same wall.
void reverseWallSegment(world::WallSegment& segment, const world::WallSegment& source) {
  segment = source;
  segment.start = source.end;
  segment.end = source.start;
  segment.inwardNormal = source.outwardNormal;
  segment.outwardNormal = source.inwardNormal;
  for (float& p : segment.plane) p = -p;
  segment.direction = {-source.direction.x, -source.direction.y, -source.direction.z};
  const float t = source.thickness;
  // This is the source's inward normal by now, so subtracting it moves the wall outwards: with a
  // source inward normal of (0, 0, -1) and thickness 0.3, z grows by 0.3.
  const Vector3& n = segment.outwardNormal;
  segment.start = {segment.start.x - t * n.x, segment.start.y - t * n.y, segment.start.z - t * n.z};
  segment.end = {segment.end.x - t * n.x, segment.end.y - t * n.y, segment.end.z - t * n.z};
  segment.edge = {segment.end.x - segment.start.x, segment.end.y - segment.start.y, segment.end.z - segment.start.z};
}

// Back-face panels are recorded under the same wall index, with slots counted from the wall's
// other end, so the three keys alone do not tell the faces apart.
const world::WallOpening* findSecondaryOpening(const world::Room& room, int32_t wallIndex, int32_t slotIndex,
                                               int32_t storey) {
  for (uint32_t i = 0; i < room.terrainOpenings.count; ++i) {
    const world::WallOpening& o = room.terrainOpenings.items[i];
    if (o.wallIndex == wallIndex && o.slotIndex == slotIndex && o.storey == storey) return &o;
  }
  return nullptr;
}

std::vector<float> wallStoryHeights(const world::Room& room, const world::WallSegment& segment) {
  // As many as the room has: a level can raise its stories past any fixed count.
  const int32_t stories = std::max(room.plan.storeys, 0);
  std::vector<float> heights(static_cast<size_t>(stories), segment.panelHeight);
  const float top = room.plan.box.max.y;
  // ceilingSpanAngle is compared as a height here. With a panel height of 3, three stories and a
  // top at 10, the last story gets 10 - 2 * 3 = 4.
  if (stories > 0 && top > room.plan.ceilingSpanAngle + kEpsilon && trimOf(room, world::kTrimWallTop).sizes[0] > 0.0f) {
    heights.back() = top - static_cast<float>(stories - 1) * segment.panelHeight;
  }
  return heights;
}

// Stops at the first failure; panels already written stay in the batch and in the record. wallU
// adds up the slot lengths, so the builders learn how far along the wall a slot begins.
bool buildWallPanels(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer,
                     bool backFace) {
  const world::RoomPlan& plan = room.plan;
  const int32_t slots = segment.panelCount;
  // A wall without slots counts as success, and leaving here keeps the divisions below from
  // dividing by zero.
  if (slots <= 0) return true;
  const Vector3 span{segment.edge.x / static_cast<float>(slots), segment.edge.y / static_cast<float>(slots),
                     segment.edge.z / static_cast<float>(slots)};
  const float slotLength = horizontalLength(span);
  const std::vector<float> heights = wallStoryHeights(room, segment);
  const int32_t stories = static_cast<int32_t>(heights.size());
  const world::RoomTrim& wallTop = trimOf(room, world::kTrimWallTop);
  const world::RoomTrim& wallBase = trimOf(room, world::kTrimWallBase);
  const bool openSky = (plan.ceilingStyle & kCeilingOpen) != 0;
  float wallU = 0.0f;

  for (int32_t k = 0; k < slots; ++k) {
    // The panel is fresh for each slot but shared by its stories, so settings made in one story
    // carry on to those above until something replaces them.
    world::WallOpening panel;
    world::initWallOpening(panel);
    initWallPanel(room, panel, segment);
    if (k == 0) panel.closedEdges |= 1;
    if (k == slots - 1) panel.closedEdges |= 2;
    if (plan.columnLayout & kColumnsAlongWalls) panel.closedEdges |= 3;
    const Vector3 slotStart{segment.start.x + static_cast<float>(k) * span.x, 0.0f,
                            segment.start.z + static_cast<float>(k) * span.z};

    // Crenels are built once per slot, at the top of the room's box and before the stories. They
    // take just the model from the slot's opening.
    if (openSky && !(plan.crenellation & kCrenellationNone)) {
      if (const world::WallOpening* o = world::findRoomOpening(room, segment.index, k, 0)) {
        panel.crenellationModel = o->crenellationModel;
      }
      const core::Matrix placement =
          frame(segment.direction, segment.outwardNormal, {slotStart.x, plan.box.max.y, slotStart.z});
      if (!buildCrenelOpening(room, panel, placement, span, wallU, writer)) return false;
    }

    // A door stands in the slot's first story only: the stories above it
    // are plain wall, not a second doorway.
    const Door slotDoor = findDoor(room, segment, k, backFace);
    float y = plan.box.min.y;
    for (int32_t l = 0; l < stories; ++l) {
      const Door door = l == 0 ? slotDoor : Door{};
      const core::Matrix placement = frame(segment.direction, segment.outwardNormal, {slotStart.x, y, slotStart.z});
      panel.pieceHeight = heights[static_cast<size_t>(l)];
      const bool last = l == stories - 1;
      // Stories below the last use the wallbase trim; a wall of one story is its own last and gets
      // the walltop trim.
      const world::RoomTrim& trim = last ? wallTop : wallBase;
      if (trim.sizes[0] > kTrimBuilt && !buildWallTrim(room, panel, trim, placement, span, wallU)) return false;

      float base = panel.sill;
      if (door.portal) {
        base = door.near->ownBox.box.min.y - plan.box.min.y;
        // The back face leaves the doorway open; the stories above still
        // start where this one ends.
        if (backFace) {
          y += heights[static_cast<size_t>(l)];
          continue;
        }
      }
      if (const world::WallOpening* o = world::findRoomOpening(room, segment.index, k, l)) {
        panel.openingStyle = o->openingStyle;
        panel.openingTopKind = o->openingTopKind;
        panel.archWidth = o->archWidth;
        panel.archHeight = o->archHeight;
        panel.sill = base + o->sill;
        world::mergeTrimSpec(panel.trims[world::kOpeningArchHorizontal], o->trims[world::kOpeningArchHorizontal]);
        world::mergeTrimSpec(panel.trims[world::kOpeningArchVertical], o->trims[world::kOpeningArchVertical]);
        world::mergeTrimSpec(panel.trims[world::kOpeningArchThreshold], o->trims[world::kOpeningArchThreshold]);
        if (static_cast<uint32_t>(o->openingStyle) & kPanelWindow) panel.openBack = 1;
        panel.panelModel = o->panelModel;
      } else {
        panel.sill = base;
      }
      // Lifts the opening clear of the moulding: a sill of 0.05 over a 0.2 trim becomes 0.2.
      if (panel.sill < trim.sizes[0]) panel.sill = trim.sizes[0];
      if (wallTop.sizes[0] < kTrimBuilt) panel.pieceHeight = plan.box.max.y - plan.box.min.y;
      if (l == 0) panel.closedEdges |= 4;
      if (last && !openSky) panel.closedEdges |= 8;

      // The doorway's sizes are its own: the story above starts from the
      // slot's panel as it was before the door was fitted.
      world::WallOpening beforeDoor{};
      if (door.portal) {
        beforeDoor = panel;
        fitDoorway(room, panel, segment, door, base);
      } else {
        adjustWallPanel(room, panel, segment);
        if (backFace) panel.openingTopKind = kTopFlat;
      }
      if (!buildOpening(room, panel, placement, span, wallU, writer)) return false;
      panel.wallIndex = segment.index;
      panel.slotIndex = k;
      panel.storey = l;
      // Recorded after buildOpening has succeeded and while the door's sizes are still in the
      // panel, so the restore has to come afterwards.
      world::appendWallOpening(room.terrainOpenings, panel);
      if (door.portal) panel = beforeDoor;
      y += heights[static_cast<size_t>(l)];
    }
    wallU += slotLength;
  }
  return true;
}

// A failing panel or masonry ends the front loop but not the build: what was written is still
// counted, and the caps and back faces follow.
bool buildTerrainWalls(world::Room& room, uint32_t) {
  if (room.wallSegments.count < 2) {
    core::showErrorBox(u"Error - a terrain wall requires at least two end points");
    return false;
  }
  // The panels of the last build go; a rebuild records them anew.
  room.terrainOpenings.count = 0;
  world::acquireRoomRenderCache(room);
  RoomShapeMeshes shapes(room);
  setupRoomShapes(room);

  world::DrawRange unused;
  {
    SurfaceBatch batch(room, kSurfaceMain, unused, true);
    if (!batch.isOpen()) return false;
    render::VertexBatchWriter& writer = batch.writer();
    world::DrawRange& walls = room.drawRanges[world::kWallRange];
    walls.firstVertex = static_cast<int32_t>(writer.vertexBaseOf());
    walls.firstIndex = static_cast<int32_t>(writer.indexBaseOf());
    for (uint32_t i = 0; i < room.wallSegments.count; ++i) {
      const world::WallSegment& segment = room.wallSegments.items[i];
      if (!buildWallPanels(room, segment, writer, false)) break;
      // The masonry keeps out of the holes recorded for this wall's panels, so it has to follow
      // them.
      if ((room.plan.openingStyle & kWallMasonry) && !buildMasonryPieces(room, segment, writer)) break;
    }
    walls.vertexCount = static_cast<int32_t>(writer.pendingVertexCount());
    walls.triangleCount = static_cast<int32_t>(writer.pendingIndexCount() / 3);

    world::DrawRange& caps = room.drawRanges[world::kWallCapRange];
    // Marks where the panels' indices end: with 600 here and 660 after the caps, the caps hold
    // (660 - 600) / 3 = 20 triangles.
    const uint32_t panelIndices = writer.pendingIndexCount();
    // Cap indices count from the start of the batch, so this range keeps the batch's first vertex
    // and its whole vertex count; the index start alone moves on.
    caps.firstVertex = static_cast<int32_t>(writer.vertexBaseOf());
    caps.firstIndex = static_cast<int32_t>(writer.indexBaseOf() + panelIndices);
    for (uint32_t i = 0; i < room.wallSegments.count; ++i) buildWallCaps(room, room.wallSegments.items[i], writer);
    caps.vertexCount = static_cast<int32_t>(writer.pendingVertexCount());
    caps.triangleCount = static_cast<int32_t>((writer.pendingIndexCount() - panelIndices) / 3);
  }

  // Set once the front is written, so it stands even if the second batch does not open.
  room.hasTerrainWalls = 1;
  {
    SurfaceBatch batch(room, kSurfaceMain, unused, true);
    if (!batch.isOpen()) return false;
    render::VertexBatchWriter& writer = batch.writer();
    world::DrawRange& back = room.drawRanges[world::kThirdWallRange];
    back.firstVertex = static_cast<int32_t>(writer.vertexBaseOf());
    back.firstIndex = static_cast<int32_t>(writer.indexBaseOf());
    for (uint32_t i = 0; i < room.wallSegments.count; ++i) {
      world::WallSegment reversed;
      world::initWallSegment(reversed);
      reverseWallSegment(reversed, room.wallSegments.items[i]);
      // The result is dropped: a back face that fails is cut short and the next wall is still
      // built.
      buildWallPanels(room, reversed, writer, true);
    }
    back.vertexCount = static_cast<int32_t>(writer.pendingVertexCount());
    back.triangleCount = static_cast<int32_t>(writer.pendingIndexCount() / 3);
  }
  beginRoomShapeMeshes(room);
  return true;  // the trim batches close as the build ends
}

}  // namespace geometry

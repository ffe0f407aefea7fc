/*
 * Sizes a room's boxes and turns one exit of its plan into a placed portal side. addPlanPortal
 * picks the side, then takes, copies or creates the wall opening, carries its measures over in an
 * OpeningValues, and lets placePortalSide work out the geometry. Successive calls share the
 * opening list, whose used flags keep one opening from serving twice. The plan's box has to be
 * sized first, since heights are measured from it.
 */
#include "world/portals/plan_portals.h"

#include <cmath>

#include "world/instances/dungeon_instance.h"
#include "world/levels/trim_spec.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/rooms/room_openings.h"

namespace world {

namespace {

// What a side takes of its opening.
struct OpeningValues {
  float width = 0.0f;
  float height = 0.0f;
  float bottomOffset = 0.0f;
  int32_t openingTopKind = 0;
  float sill = 0.0f;
  int32_t doorId = -1;
  uint8_t physicalDoor = 0;
  uint8_t isEntry = 0;
  uint8_t loopEntrance = 0;
  uint8_t loopExit = 0;
  int32_t loopPartnerId = -1;
  uint8_t internal = 0;
  TrimDescription trims[3];
};

OpeningValues valuesOf(const WallOpening& o) {
  OpeningValues v;
  v.width = o.archWidth;
  v.height = o.archHeight;
  v.bottomOffset = o.floorOffset;
  v.openingTopKind = o.openingTopKind;
  v.sill = o.sill;
  v.doorId = o.doorId;
  v.physicalDoor = o.physicalDoor;
  v.isEntry = o.isEntry;
  v.loopEntrance = o.loopEntrance;
  v.loopExit = o.loopExit;
  v.loopPartnerId = o.loopPartnerId;
  v.internal = o.internal;
  for (int i = 0; i < 3; ++i) v.trims[i] = o.trims[i];
  return v;
}

// Free here means that fourthKey is -1, not that the opening is unused: addPlanPortal checks the
// used flag itself, so that a taken opening is refused instead of being added a second time.
WallOpening* findFreeKeyedOpening(WallOpeningList& openings, int32_t wallIndex, int32_t slotIndex, int32_t key) {
  for (uint32_t i = 0; i < openings.count; ++i) {
    WallOpening& o = openings.items[i];
    if (o.wallIndex == wallIndex && o.slotIndex == slotIndex && o.storey == key && o.fourthKey == -1) return &o;
  }
  return nullptr;
}

// A companion takes its opening from the main opening's first side; false
// when that side's room or opening does not fit.
bool companionValues(const Portal& portal, const WallSegment& wallSegment, WallOpeningList& exitOpenings,
                     int32_t wallIndex, int32_t slotIndex, int32_t openingKey, OpeningValues& v) {
  const PortalSide& first = portal.sides[0];
  const Room* firstRoom = roomAt(gDungeonRegistry().current(), first.roomId);
  // The first wall's panel width is compared for the whole room, and it must equal the new wall's
  // exactly.
  if (!firstRoom || firstRoom->wallSegments.count == 0 ||
      firstRoom->wallSegments.items[0].panelWidth != wallSegment.panelWidth) {
    return false;
  }
  const WallOpening* source = findRoomOpening(*firstRoom, first.wallIndex, first.slotIndex, first.openingKey);
  if (!source) return false;
  // Fields not filled below, among them the loop flags and the bottom offset, keep their defaults,
  // so the companion's side becomes neither a loop entrance nor an exit.
  v = OpeningValues();
  v.width = first.width;
  // The difference of the box's ends is free of any lift or floor rise: 1.2 to 3.2 gives 2. The
  // first side must have been placed before this.
  v.height = first.ownBox.box.max.y - first.ownBox.box.min.y;
  for (int i = 0; i < 3; ++i) v.trims[i] = first.trims[i];
  v.openingTopKind = first.openingTopKind;
  v.sill = first.sill;
  v.doorId = first.doorId;
  v.isEntry = first.isEntry;
  v.internal = source->internal;
  WallOpening copy = *source;
  copy.wallIndex = wallIndex;
  copy.slotIndex = slotIndex;
  // Keyed like the exit it stands for, so that the exit is taken once.
  copy.storey = openingKey;
  copy.companionCount = 0;
  copy.used = 1;
  copy.isEntry = first.isEntry;
  appendWallOpening(exitOpenings, copy);
  return true;
}

}  // namespace

void sizeRoomPlan(RoomPlan& plan, float width, float depth, float layerHeight, float heightOffset) {
  // With a layer height of 3, an offset of 0.5 gives 3.5 and one of -4 gives 3 - (-4) = 7, while
  // -1 matches no branch and leaves 3.
  float h = layerHeight;
  if (std::fabs(heightOffset) < core::kFloatTolerance) {
    h = layerHeight;
  } else if (heightOffset > 0.0f) {
    h = layerHeight + heightOffset;
  } else if (std::fabs(heightOffset) > layerHeight) {
    h = layerHeight - heightOffset;
  }
  const float height = static_cast<float>(plan.storeys) * h;
  const float t = plan.wallThickness;
  plan.box = {{0.0f, 0.0f, 0.0f}, {width, height, depth}};
  plan.outerBox = {{-t, 0.0f, -t}, {width + t, height, depth + t}};
}

int32_t addPlanPortal(WallOpeningList& exitOpenings, Portal* portal, std::vector<int32_t>& portalIds, int32_t wallIndex,
                      Room& room, int32_t slotIndex, float, int32_t openingKey, float lift, int32_t, float depth,
                      bool asSecondSide, const WallSegment& wallSegment) {
  const int32_t roomId = room.id();
  // 1. Which side, decided before anything changes.
  int32_t sideIndex = -1;
  // asSecondSide goes before the room ids, so the second side need not name this room yet. Without
  // a portal the index stays -1 and is not used.
  if (portal) {
    if (asSecondSide) {
      sideIndex = 1;
    } else if (portal->sides[0].roomId == roomId) {
      sideIndex = 0;
    } else if (portal->sides[1].roomId == roomId) {
      sideIndex = 1;
    }
    if (sideIndex == -1) return -1;
  }

  // 2. The opening. A taken one yields no portal and no side.
  OpeningValues v;
  WallOpening* found = findFreeKeyedOpening(exitOpenings, wallIndex, slotIndex, openingKey);
  if (found) {
    if (found->used) return -1;
    found->used = 1;
    v = valuesOf(*found);
  } else if (portal && portal->companion) {
    if (!companionValues(*portal, wallSegment, exitOpenings, wallIndex, slotIndex, openingKey, v)) return -1;
  } else {
    WallOpening o;
    initWallOpening(o);
    o.wallIndex = wallIndex;
    o.slotIndex = slotIndex;
    o.storey = openingKey;
    o.companionCount = 0;
    o.used = 1;
    o.isEntry = 1;
    o.archWidth = room.plan.archWidth;
    o.archHeight = room.plan.archHeight;
    o.sill = room.plan.archBaseHeight;
    o.openingTopKind = 0;
    o.floorOffset = 0.0f;
    o.physicalDoor = 0;
    o.doorId = -1;
    o.loopEntrance = 0;
    o.loopExit = 0;
    o.loopPartnerId = -1;
    appendWallOpening(exitOpenings, o);
    v = valuesOf(o);
  }

  PortalSide* side = nullptr;
  if (portal) {
    side = &portal->sides[sideIndex];
    side->roomId = roomId;
  } else {
    DungeonInstance* instance = gDungeonRegistry().current();
    if (!instance) return -1;
    portal = instance->portalAt(instance->createPortal());
    // The first side is tried first, so on a new portal this room takes it and the second stays
    // free for a neighbour.
    side = claimFreePortalSide(portal, roomId);
    if (!side) return -1;
  }

  // 3.
  portalIds.push_back(portal->id);

  // 4.
  side->wallIndex = wallIndex;
  // placePortalSide reads the slot index from the side, so it must be set before the call in step
  // 5.
  side->slotIndex = slotIndex;
  side->openingKey = openingKey;
  side->doorId = v.doorId;
  side->hasDoor = v.physicalDoor;
  side->isEntry = v.isEntry;
  for (int i = 0; i < 3; ++i) mergeTrimSpec(side->trims[i], v.trims[i]);
  side->sill = v.sill;
  side->openingTopKind = v.openingTopKind;
  side->loopEntrance = v.loopEntrance;
  // An opening marked as both counts as an entrance: 1 and 1 give 0 here. rebuildJoinedPortals
  // skips an unlinked loop exit before it looks at entrances, so keeping both marks would prevent
  // the link.
  side->loopExit = v.loopEntrance && v.loopExit ? 0 : v.loopExit;
  side->loopId = v.loopPartnerId;
  side->roomHeight = room.plan.box.max.y - room.plan.box.min.y;
  side->wallThickness = wallSegment.thickness;
  // Set but not cleared here: one internal opening makes the whole portal internal, whatever its
  // other side brings.
  if (v.internal) portal->internal = 1;

  // 5.
  const float bottom = room.plan.box.min.y + v.bottomOffset;
  // Over a floor at 0, an offset of 0.2 and a height of 2 span 0.2 to 2.2. The lift counts only
  // together with a depth.
  placePortalSide(*side, room, wallSegment, v.width, bottom, bottom + v.height, depth != 0.0f ? lift : 0.0f, depth);
  return portal->id;
}

}  // namespace world

/*
 * Turns the entries and exits planned for a generated room into wall openings and portals. Entries
 * come first: each takes the free side of an existing portal, copies the opening on the source
 * room's side and aligns the new room to it. Exits follow, styled from several layers and given
 * new portals. Both add to the same openings and portalIds lists, and the walls must be in place
 * beforehand because slots and fractions are worked out from them.
 */
#include "world/levels/level_generator.h"

#include <algorithm>

#include "core/log.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/trim_spec.h"
#include "world/plan/opening_params.h"
#include "world/plan/room_plan_builder.h"
#include "world/portals/plan_portals.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"

namespace world {

namespace {

// The sign is tested before the cast; -1 would otherwise turn into a huge unsigned index. Callers
// treat null as no wall.
const WallSegment* wallAt(const WallSegmentList& walls, int32_t index) {
  return index >= 0 && static_cast<uint32_t>(index) < walls.count ? &walls.items[index] : nullptr;
}

// How far along the wall a slot begins: slot 2 of 8 panels gives 0.25. The test avoids a division
// by zero on a wall without panels.
float slotFraction(int32_t slot, const WallSegment& wall) {
  return wall.panelCount > 0 ? static_cast<float>(slot) / static_cast<float>(wall.panelCount) : 0.0f;
}

void assembleEntry(Room& room, const EntryPair& pair, std::vector<int32_t>& portalIds, WallOpeningList& openings,
                   WallSegmentList& walls, float heightOffset) {
  Portal* portal = pair.portal;
  Room* fromRoom = pair.fromRoom;
  // 1. Only a portal whose far side is still free can lead in.
  PortalSide* newSide = portal && fromRoom ? claimFreePortalSide(portal, room.id()) : nullptr;
  if (!newSide) {
    core::gLog().debugPrint(u"assembleRoomOpenings: portal %d has no free side for room %d", portal ? portal->id : -1,
                            room.id());
    return;
  }
  const PortalSide* source = nearPortalSide(portal, fromRoom->id());
  const WallSegment* sourceWall = source ? wallAt(fromRoom->wallSegments, source->wallIndex) : nullptr;
  if (!sourceWall) return;
  // 2., 3.
  const int32_t wallIndex = findFacingWall(walls, sourceWall->outwardNormal);
  const WallSegment* wall = wallAt(walls, wallIndex);
  if (!wall) return;
  // A side without a slot of its own gets the middle one: slot 3 on a wall of 7 panels.
  const int32_t slotIndex = newSide->slotIndex >= 0 ? newSide->slotIndex : wall->panelCount / 2;
  // 4.
  WallOpening o;
  initWallOpening(o);
  o.wallIndex = wallIndex;
  o.slotIndex = slotIndex;
  // A negative key counts as the ground storey.
  o.storey = std::max(source->openingKey, 0);
  o.companionCount = 0;
  // 5.
  if (heightOffset != 0.0f) {
    // An entry is raised only by a negative offset: -1.5 gives 1.5, while +1.5 gives 0. The plan's
    // own offset counts only when the argument is exactly 0.
    o.floorOffset = heightOffset < 0.0f ? -heightOffset : 0.0f;
  } else if (room.plan.roomHeightOffset != 0.0f) {
    o.floorOffset = -room.plan.roomHeightOffset;
  }
  // 6.
  o.archWidth = source->width;
  o.archHeight = source->roomHeight;
  o.sill = source->sill;
  o.physicalDoor = room.plan.entryDoor;
  o.doorId = -1;
  o.isEntry = 1;
  for (int i = 0; i < 3; ++i) copyTrimSpec(o.trims[i], source->trims[i]);
  appendWallOpening(openings, o);
  // 7.
  addPlanPortal(openings, portal, portalIds, wallIndex, room, slotIndex, slotFraction(slotIndex, *wall), o.storey, 0.0f,
                -1, 0.0f, false, *wall);
  alignRoomToPortal(*wall, room.plan, *portal, *fromRoom);
  // 8. Companions stand mirrored: the source wall's slots run the other way.
  DungeonInstance* instance = gDungeonRegistry().current();
  // Walks a copy of the ids, so a change to the portal's own list during the calls cannot upset
  // the loop.
  for (const int32_t companionId : std::vector<int32_t>(portal->companionIds)) {
    Portal* companion = instance ? instance->portalAt(companionId) : nullptr;
    const PortalSide* companionSide = companion ? nearPortalSide(companion, fromRoom->id()) : nullptr;
    const WallSegment* companionWall =
        companionSide ? wallAt(fromRoom->wallSegments, companionSide->wallIndex) : nullptr;
    if (!companionWall) continue;
    // Slot 2 of 8 on the source wall becomes 8 - 2 - 1 = 5 here.
    const int32_t mirrored = companionWall->panelCount - companionSide->slotIndex - 1;
    addPlanPortal(openings, companion, portalIds, wallIndex, room, mirrored, 0.0f, o.storey, 0.0f, -1, 0.0f, true,
                  *wall);
  }
}

}  // namespace

LevelGenerator::~LevelGenerator() {
  entryText.reset();
  portalStyles.clearStyleBlock();
  clearStyleBlock();
}

void LevelGenerator::applyPortalStyles(WallOpening& opening) { applyOpeningParams(portalStyles, opening); }

// The order of the layers matters for exits: plan, culture, locale, then the file's portals
// statements, and last the spec's own sizes, which are assigned over whatever the styles set.
void LevelGenerator::assembleRoomOpenings(Room& room, PortalSpecList& exitSpecs, EntryPairList& entryPairs,
                                          std::vector<int32_t>& portalIds, WallOpeningList& openings,
                                          WallSegmentList& walls, const CultureRecord* culture,
                                          const LocaleDescription* locale, float heightOffset) {
  for (uint32_t k = 0; k < entryPairs.count; ++k) {
    assembleEntry(room, entryPairs.items[k], portalIds, openings, walls, heightOffset);
  }

  for (uint32_t k = 0; k < exitSpecs.count; ++k) {
    PortalSpec& spec = exitSpecs.items[k];
    // 1.
    WallOpening o;
    resetWallOpeningFromPlan(o, room.plan);
    if (culture) applyOpeningParams(culture->doors, o);
    if (locale) applyOpeningParams(locale->portalParams, o);
    applyPortalStyles(o);
    // 2.
    o.archWidth = spec.width;
    o.archHeight = spec.height;
    o.sill = spec.baseHeight;
    // An odd kind keeps the top that the styles chose; an even one, 0 included, replaces it.
    if (!(spec.openingKind & 1)) o.openingTopKind = spec.openingKind;
    // A negative width means the spec has none, and the styled trims stay.
    if (spec.trimWidths[1] >= 0.0f) {
      for (TrimDescription& trim : o.trims) trim.sizes[0] = spec.trimWidths[1];
    }
    o.physicalDoor = 0;
    o.wallIndex = wallOfDirection(spec.wall);
    o.companionCount = 0;
    o.slotIndex = spec.slot;
    o.storey = spec.level;
    // Raised, never lowered, so the plan covers the highest exit.
    room.plan.storeys = std::max(room.plan.storeys, spec.level);
    // Level 2 under a box top of 4.0 with a base height of 0.5 gives 8.5.
    o.storeyValue = static_cast<float>(spec.level) * room.plan.box.max.y + spec.baseHeight;
    // The reverse of the entries: +1.5 raises the exits by 1.5, and -1.5 leaves them at 0.
    o.floorOffset = heightOffset >= 0.0f ? heightOffset : 0.0f;
    // 3.
    appendWallOpening(openings, o);
    spec.roomId = room.id();
    const WallSegment* wall = spec.wall >= 0 && spec.wall <= 3 ? wallAt(walls, spec.wall) : nullptr;
    if (!wall) {
      // No wall to place a portal side in: the opening stays a blind one.
      core::gLog().debugPrint(u"assembleRoomOpenings: exit on wall %d of room %d has no wall", spec.wall, room.id());
      continue;
    }
    // The null portal asks for a new one, where an entry passes its existing portal. The id goes
    // back into the spec for the caller; an exit without a wall keeps the value it came with.
    spec.portalId = addPlanPortal(openings, nullptr, portalIds, o.wallIndex, room, o.slotIndex,
                                  slotFraction(o.slotIndex, *wall), o.storey, o.storeyValue, -1, 0.0f, false, *wall);
  }
}

}  // namespace world

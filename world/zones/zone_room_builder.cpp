/*
 * Picks the room definition for a new zone room, has the plan built from it and ties the result to
 * the portal the room is entered through. Without a portal the zone's start room is used; with
 * one, the direction of the wall being left selects a transition rule, which may hand the whole
 * job to another zone. The order matters: the zone's file is loaded before its rules are read, the
 * plan is built before the entry wall is known, and only then can the room be aligned. Callers
 * reach this through a replaceable builder object.
 */
#include "world/zones/zone_room_builder.h"

#include "core/error_report.h"
#include "core/text_helpers.h"
#include "world/instances/dungeon_instance.h"
#include "world/plan/plan_params.h"
#include "world/plan/room_plan_builder.h"
#include "world/population/room_population.h"
#include "world/portals/plan_portals.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/zones/dungeon_file.h"
#include "world/zones/room_definition.h"
#include "world/zones/transition_rule.h"

namespace world {

ZoneRoomBuilder::~ZoneRoomBuilder() = default;

namespace {

// These codes are compared with TransitionRule::direction, which is filled from directionFromName,
// so the two sets must agree.
inline constexpr int32_t kNorth = -3;
inline constexpr int32_t kSouth = -1;
inline constexpr int32_t kEast = -2;
inline constexpr int32_t kWest = -4;

// The compass direction an outward normal points to; -8 when no axis is
// strictly nearest (a wall at 45 degrees).
int32_t compassDirection(const core::Vector3& n) {
  // The dot products with the four axes, height ignored: north is +z and east is +x. A normal of
  // (0.6, 0, 0.8) gives 0.8, -0.8, 0.6, -0.6 and so north.
  const float products[4] = {n.z, -n.z, n.x, -n.x};
  const int32_t codes[4] = {kNorth, kSouth, kEast, kWest};
  for (int i = 0; i < 4; ++i) {
    bool greatest = true;
    for (int j = 0; j < 4; ++j) {
      // Written as a negated "greater" so that a tie fails for both axes, and a NaN fails for all
      // four.
      if (j != i && !(products[i] > products[j])) greatest = false;
    }
    if (greatest) return codes[i];
  }
  return -8;
}

const TransitionRule* matchingRule(const DungeonDefinition& zone, int32_t sourceRoom, int32_t direction,
                                   int32_t doorId) {
  // The first fit in file order wins. With "hall north" listed before "hall 3 north", the second
  // is never reached, since a rule without a door id accepts door 3 as well.
  for (uint32_t k = 0; k < zone.transitionRules.count; ++k) {
    const TransitionRule* rule = zone.transitionRules.items[k];
    if (rule->sourceRoom == sourceRoom && rule->direction == direction &&
        (rule->doorId == -1 || rule->doorId == doorId)) {
      return rule;
    }
  }
  return nullptr;
}

// zoneHops counts the zone targets followed so far: one is allowed, so that
// zones pointing at each other cannot recurse without end.
bool instantiateZoneRoom(DungeonDefinition& zone, RoomPlan& plan, Portal* portal, std::vector<int32_t>& portalIds,
                         Room& room, Room* fromRoom, WallOpeningList& exitOpenings, WallSegmentList& wallSegments,
                         int32_t cultureIndex, int32_t zoneHops) {
  // 1., 2., 3.
  plan.zoneIndex = static_cast<int32_t>(zone.zoneIndex);
  // Holds the culture while the zone's room is being built; the successful ways out set it back to
  // -1.
  zone.cultureIndex = cultureIndex;
  if (!loadDungeonFile(zone)) return false;
  portalIds.clear();
  exitOpenings.count = 0;

  // 4.
  int32_t definitionIndex = -1;
  // Stays null for a portal without a room to come from, which the check below then refuses; past
  // it, fromRoom is known to be set.
  const PortalSide* sourceSide = portal && fromRoom ? nearPortalSide(portal, fromRoom->id()) : nullptr;
  if (!portal) {
    definitionIndex = zone.startRoom;
    if (definitionIndex < 0) {
      core::showErrorBox(u"no startroom in %s", zone.fileName.c_str());
      return false;
    }
  } else {
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    if (!sourceSide || sourceSide->wallIndex < 0 ||
        static_cast<uint32_t>(sourceSide->wallIndex) >= fromRoom->wallSegments.count) {
      return false;
    }
    // The normal points out of the room being left, so this is the direction of travel.
    const int32_t direction = compassDirection(fromRoom->wallSegments.items[sourceSide->wallIndex].outwardNormal);
    if (direction == -8) return false;
    if (zone.transitionRules.count == 0) {
      core::showErrorBox(u"no room transitions in %s", zone.fileName.c_str());
      return false;
    }
    const TransitionRule* rule = matchingRule(zone, fromRoom->plan.roomDefinitionIndex, direction, sourceSide->doorId);
    if (rule && rule->targets.count == 0) {
      core::showErrorBox(u"a room transition without target in %s", zone.fileName.c_str());
      return false;
    }
    if (rule && rule->zoneTarget) {
      const int32_t target = pickTransitionTarget(*rule);
      DungeonDefinition* other =
          target >= 0 ? core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(target)) : nullptr;
      if (!other) return false;
      if (zoneHops > 0) {
        core::showErrorBox(u"more than one zone transition from %s", zone.fileName.c_str());
        return false;
      }
      // The other zone starts over with its own file, rules and zone index in the plan. In the
      // first zone zoneHops is 0 and in the second 1, so a zone target found there is refused.
      const bool built = instantiateZoneRoom(*other, plan, portal, portalIds, room, fromRoom, exitOpenings,
                                             wallSegments, cultureIndex, zoneHops + 1);
      // The inner call has reset only the other zone's culture.
      if (built) zone.cultureIndex = -1;
      return built;
    }
    // When no rule fits, the source room of the zone's first rule serves as the fallback; the list
    // was checked above to hold at least one.
    definitionIndex = rule ? pickTransitionTarget(*rule) : zone.transitionRules.items[0]->sourceRoom;
  }

  // 5.
  CultureRecord* culture =
      cultureIndex >= 0 ? core::ptrArrayAt(gDungeonRegistry().cultures, static_cast<uint32_t>(cultureIndex)) : nullptr;
  if (!culture) return false;
  const RoomDefinition* definition = roomDefinitionAt(zone, definitionIndex);
  if (!definition) return false;
  // The culture's parameters and the definition index are in the plan before buildRoomPlan
  // receives it.
  applyCultureParams(*culture, plan);
  plan.roomDefinitionIndex = definitionIndex;
  int32_t entryWall = -1;
  int32_t entrySlot = -1;
  if (!buildRoomPlan(*definition, plan, portal, portalIds, room, fromRoom, exitOpenings, zone, wallSegments, entryWall,
                     entrySlot)) {
    return false;
  }

  // 6.
  if (portal) {
    // buildRoomPlan must have set entryWall to a valid index whenever it succeeds with a portal;
    // it is used here without a check.
    const WallSegment& wall = wallSegments.items[entryWall];
    // The slot's place along the wall: slot 2 of 8 panels gives 0.25. A wall without panels gives
    // 0 instead of a division by zero.
    const float fraction =
        wall.panelCount > 0 ? static_cast<float>(entrySlot) / static_cast<float>(wall.panelCount) : 0.0f;
    addPlanPortal(exitOpenings, portal, portalIds, entryWall, room, entrySlot, fraction, 0, 0.0f, -1, 0.0f, false,
                  wall);
    alignRoomToPortal(wall, plan, *portal, *fromRoom);
    DungeonInstance* instance = gDungeonRegistry().current();
    // The loop runs over a copy, so it stays valid even if the portal's own list changes while
    // companions are added.
    for (const int32_t companionId : std::vector<int32_t>(portal->companionIds)) {
      Portal* companion = instance ? instance->portalAt(companionId) : nullptr;
      if (!companion) continue;
      const int32_t sourceWall = companion->sides[0].wallIndex;
      if (sourceWall < 0 || static_cast<uint32_t>(sourceWall) >= fromRoom->wallSegments.count) continue;
      // The two walls face each other, so slots count in opposite directions: with 8 panels, slot
      // 2 on the old wall becomes 8 - 2 - 1 = 5 on the new one.
      const int32_t mirrored = fromRoom->wallSegments.items[sourceWall].panelCount - companion->sides[0].slotIndex - 1;
      addPlanPortal(exitOpenings, companion, portalIds, entryWall, room, mirrored, 0.0f, 0, 0.0f, -1, 0.0f, true, wall);
    }
  }

  // 7.
  zone.cultureIndex = -1;
  return true;
}

}  // namespace

bool ZoneRoomBuilder::instantiateRoom(DungeonDefinition& zone, RoomPlan& plan, Portal* portal,
                                      std::vector<int32_t>& portalIds, Room& room, Room* fromRoom,
                                      WallOpeningList& exitOpenings, WallSegmentList& wallSegments,
                                      int32_t cultureIndex) {
  return instantiateZoneRoom(zone, plan, portal, portalIds, room, fromRoom, exitOpenings, wallSegments, cultureIndex,
                             0);
}

// The world:: prefix is needed: without it the name would find this member first and the call
// would recurse.
void ZoneRoomBuilder::populateRoomFromDefinition(Room& room) { world::populateRoomFromDefinition(room); }
void ZoneRoomBuilder::populateRoom(RoomDefinition& definition, Room& room) { world::populateRoom(definition, room); }

namespace {
ZoneRoomBuilder gDefaultBuilder;
// A borrowed pointer that is never null: setZoneRoomBuilder neither copies nor deletes a builder,
// so its owner must keep it alive while it is set.
ZoneRoomBuilder* gBuilder = &gDefaultBuilder;
}  // namespace

ZoneRoomBuilder& zoneRoomBuilder() { return *gBuilder; }
void setZoneRoomBuilder(ZoneRoomBuilder* builder) { gBuilder = builder ? builder : &gDefaultBuilder; }

int32_t findRoomDefinition(const DungeonDefinition& zone, const char16_t* name) {
  if (!name) return -1;
  for (uint32_t k = 0; k < zone.roomDefinitions.count; ++k) {
    const RoomDefinition* room = zone.roomDefinitions.items[k];
    // The position in the list is the result, and rules and the start room store it, so reordering
    // the definitions after they are read would redirect them.
    if (room->hasName() && core::equalNoCase(room->name.c_str(), name)) return static_cast<int32_t>(k);
  }
  return -1;
}

std::u16string roomDefinitionNameAt(const DungeonDefinition& zone, int32_t index) {
  const RoomDefinition* room = roomDefinitionAt(zone, index);
  return room ? room->name : std::u16string();
}

// The room-type names come with the display-name tables.
std::u16string roomDefinitionTypeNameAt(const DungeonDefinition&, int32_t) { return u"INVALID"; }

}  // namespace world

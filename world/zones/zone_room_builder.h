#pragma once
// What the instance and its rooms ask of a zone's room definitions: the
// room builder that turns a definition into a room, and lookups by name and
// index.
#include <cstdint>
#include <string>

#include <vector>

#include "world/plan/room_plan.h"
#include "world/registry/dungeon_registry.h"

namespace world {

struct Portal;
struct Room;

// Builds a zone room's plan from the zone's room definitions and fills the
// room it was built for: the definition is chosen by the zone's transition
// rules (the start room for the zone's first room).
class ZoneRoomBuilder {
 public:
  virtual ~ZoneRoomBuilder();
  // Chooses the definition by the transition rules and builds the plan, its
  // portals, exit openings and walls into the work lists. False on failure.
  virtual bool instantiateRoom(DungeonDefinition& zone, RoomPlan& plan, Portal* portal, std::vector<int32_t>& portalIds,
                               Room& room, Room* fromRoom, WallOpeningList& exitOpenings, WallSegmentList& wallSegments,
                               int32_t cultureIndex);
  // Places the objects of the definition the finished room was built from.
  virtual void populateRoomFromDefinition(Room& room);
  // The columns and objects of one definition in a finished room.
  virtual void populateRoom(RoomDefinition& definition, Room& room);
};

ZoneRoomBuilder& zoneRoomBuilder();
// Null restores the default.
void setZoneRoomBuilder(ZoneRoomBuilder* builder);

// The index of the first definition with that name (letter case ignored;
// definitions without a name never match), -1 when the zone has none such.
int32_t findRoomDefinition(const DungeonDefinition& zone, const char16_t* name);
// Empty for an index the zone does not hold.
std::u16string roomDefinitionNameAt(const DungeonDefinition& zone, int32_t index);
// The room-type name of the definition; "INVALID" for an index the zone does not hold.
std::u16string roomDefinitionTypeNameAt(const DungeonDefinition& zone, int32_t index);

}  // namespace world

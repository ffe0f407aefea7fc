/*
 * Answers lookups by name and index on a zone's room definitions and holds the builder that makes
 * rooms from them. The builder in use is a file-level pointer that starts at a built-in default;
 * setZoneRoomBuilder swaps it and zoneRoomBuilder hands it out. The default reads the zone's
 * dungeon file when asked for a room, but makes none and answers false.
 */
#include "world/zone_rooms.h"

#include "core/text_helpers.h"
#include "world/zones/dungeon_file.h"
#include "world/zones/room_definition.h"

namespace world {

ZoneRoomBuilder::~ZoneRoomBuilder() = default;

bool ZoneRoomBuilder::instantiateRoom(DungeonDefinition& zone, RoomPlan& plan, Portal*, std::vector<int32_t>&, Room&,
                                      Room*, WallOpeningList&, WallSegmentList&, int32_t cultureIndex) {
  plan.zoneIndex = static_cast<int32_t>(zone.zoneIndex);
  zone.cultureIndex = cultureIndex;
  loadDungeonFile(zone);
  return false;
}

// The world:: prefix picks the free function; a bare name would find this member and recurse
// without end.
void ZoneRoomBuilder::populateRoomFromDefinition(Room& room) { world::populateRoomFromDefinition(room); }
void ZoneRoomBuilder::populateRoom(RoomDefinition&, Room&) {}

namespace {
ZoneRoomBuilder gDefaultBuilder;
ZoneRoomBuilder* gBuilder = &gDefaultBuilder;
}  // namespace

ZoneRoomBuilder& zoneRoomBuilder() { return *gBuilder; }
// The pointer is not owned, so a builder must outlive its use; null brings the default back.
void setZoneRoomBuilder(ZoneRoomBuilder* builder) { gBuilder = builder ? builder : &gDefaultBuilder; }

int32_t findRoomDefinition(const DungeonDefinition& zone, const char16_t* name) {
  if (!name) return -1;
  for (uint32_t k = 0; k < zone.roomDefinitions.count; ++k) {
    const RoomDefinition* room = zone.roomDefinitions.items[k];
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

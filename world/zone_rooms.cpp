#include "world/zone_rooms.h"

namespace world {

ZoneRoomBuilder::~ZoneRoomBuilder() = default;
bool ZoneRoomBuilder::instantiateRoom(const DungeonDefinition&, RoomPlan&, Portal*, std::vector<int32_t>&, Room&, Room*,
                                      WallOpeningList&, WallSegmentList&, int32_t) {
  return false;
}
void ZoneRoomBuilder::populateRoomFromDefinition(Room&) {}

namespace {
ZoneRoomBuilder gDefaultBuilder;
ZoneRoomBuilder* gBuilder = &gDefaultBuilder;
}  // namespace

ZoneRoomBuilder& zoneRoomBuilder() { return *gBuilder; }
void setZoneRoomBuilder(ZoneRoomBuilder* builder) { gBuilder = builder ? builder : &gDefaultBuilder; }

int32_t findRoomDefinition(const DungeonDefinition&, const char16_t*) { return -1; }
std::u16string roomDefinitionNameAt(const DungeonDefinition&, int32_t) { return {}; }
std::u16string roomDefinitionTypeNameAt(const DungeonDefinition&, int32_t) { return u"INVALID"; }

}  // namespace world

#include "world/zone_rooms.h"

namespace world {

int32_t findRoomDefinition(const DungeonDefinition&, const char16_t*) { return -1; }
std::u16string roomDefinitionNameAt(const DungeonDefinition&, int32_t) { return {}; }
std::u16string roomDefinitionTypeNameAt(const DungeonDefinition&, int32_t) { return u"INVALID"; }

}  // namespace world

#pragma once
// What the instance and its rooms ask of a zone's room definitions. The
// definitions come with the zone's dungeon-file readers; until then a zone
// answers that it has none.
#include <cstdint>
#include <string>

#include "world/registry/dungeon_registry.h"

namespace world {

// The index of the named room definition, -1 when the zone has none such.
int32_t findRoomDefinition(const DungeonDefinition& zone, const char16_t* name);
// Empty for an index the zone does not hold.
std::u16string roomDefinitionNameAt(const DungeonDefinition& zone, int32_t index);
// The room-type name of the definition; "INVALID" for an index the zone does not hold.
std::u16string roomDefinitionTypeNameAt(const DungeonDefinition& zone, int32_t index);

}  // namespace world

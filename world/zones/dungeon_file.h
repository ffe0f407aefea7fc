#pragma once
// A zone's dungeon file, read the first time a room of the zone is built,
// and what the rest of the world asks of the room definitions it holds.
#include <cstdint>

#include "world/language/param_value.h"
#include "world/language/token_reader.h"
#include "world/registry/dungeon_registry.h"
#include "world/zones/room_definition.h"

namespace world {

struct Room;

// Reads the zone's file unless it is loaded. True when it is loaded (now or
// before); false when the file cannot be opened or its transition section
// stops the reading, and the file is then read again at the next build.
// A read begins with empty lists, so a second read stores nothing twice.
bool loadDungeonFile(DungeonDefinition& zone);

// "{" { "zone" name ";" } "}", after "zoneRandom": each declared zone's
// index joins the zone's random zones.
bool parseZoneRandomSection(TokenReader& reader, DungeonDefinition& zone);

// Null for -1 or an index the zone does not hold: indices come from data.
RoomDefinition* roomDefinitionAt(const DungeonDefinition& zone, int32_t index);
// The culture of the room being built; null when the zone names none.
CultureRecord* currentCulture(const DungeonDefinition& zone);
// The definition's own value with that code, else the current culture's,
// else null.
ParamValue* findRoomOrCultureParam(const DungeonDefinition& zone, int32_t roomIndex, uint32_t code);

// The definition a room of a zone was built from; null for a room of an
// area or a definition the zone does not hold.
RoomDefinition* roomDefinitionOf(const Room& room);
// Places the objects of the room's definition.
void populateRoomFromDefinition(Room& room);
// The player entered the room: its definition's room hooks run in file order.
void runRoomEnterHooks(Room& room);
// The definition's help texts take no effect on entry.
void signalRoomHelpTexts(Room& room);

}  // namespace world

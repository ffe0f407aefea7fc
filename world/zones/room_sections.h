#pragma once
// The room, portal and panel sections of a dungeon file. Each reader starts
// after its keyword and stops after the section's closing "}"; the end of
// the file inside a section ends it with true.
#include "world/language/token_reader.h"
#include "world/registry/dungeon_registry.h"
#include "world/zones/room_definition.h"

namespace world {

// name area-word room-type-word "{" statements "}", after "room" or "room2".
// The new definition joins the zone's list as soon as its name is accepted;
// false for a name or header word it cannot take, or a statement that stops.
bool parseRoomSection(TokenReader& reader, DungeonDefinition& zone);
// door-id "{" parameter "=" value ";" ... "}", after "portal". The new
// portal definition joins the room's list before anything is read; false
// when the door id is used by an earlier portal of the room.
bool parsePortalSection(TokenReader& reader, RoomDefinition& room);
// "{" parameter "=" value ";" ... "}", after "panel"; the same way.
bool parsePanelSection(TokenReader& reader, RoomDefinition& room);

}  // namespace world

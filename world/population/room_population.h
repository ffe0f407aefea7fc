#pragma once
// Furnishing a finished room of a hand-made zone from its room definition:
// its columns, then the objects of the portal definitions of its doors, then
// the definition's own objects.
#include "world/language/style_block.h"

namespace world {

struct PortalSide;
struct Room;
class RoomDefinition;

void populateRoom(RoomDefinition& definition, Room& room);

// How one block's placement list is put into the room, at a door's side or
// (side null) anywhere in it. The object placement installs its list
// placement here; until it does, blocks place nothing.
using ObjectListPlacer = void (*)(StyleBlock& block, Room& room, PortalSide* side);
// Null restores the default.
void setObjectListPlacer(ObjectListPlacer placer);

}  // namespace world

#pragma once
// Furnishing a finished room of a hand-made zone from its room definition:
// its columns, then the objects of the portal definitions of its doors, each
// at its door's side, then the definition's own objects.

namespace world {

struct Room;
class RoomDefinition;

void populateRoom(RoomDefinition& definition, Room& room);

}  // namespace world

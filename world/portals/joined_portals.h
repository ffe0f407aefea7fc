#pragma once
// A room's joined portals: one entry per opening through which it meets its
// neighbours, rebuilt every frame for the rooms around the player. The
// rebuild also asks, once per portal, for the room beyond a portal that
// leads nowhere yet, and links loop entrances to their exits.
#include <cstdint>

namespace world {

struct Portal;
struct Room;

// Rebuilds the room's joined portal ids; each neighbour reached has its own
// list emptied, to be rebuilt in its turn.
void rebuildJoinedPortals(Room& room);
// Joins a loop entrance whose far side leads nowhere to the portal that is
// the exit of its loop; nothing when the loop has no exit.
void linkLoopPortals(Room& room, Portal& entrance);

// Sends the game client's request for the room beyond a portal of a room
// (command 108). The application installs it; without one nothing is asked
// and the portal may ask again once one is installed.
using RoomBeyondRequest = void (*)(int32_t roomId, int32_t portalId);
void setRoomBeyondRequest(RoomBeyondRequest request);

}  // namespace world

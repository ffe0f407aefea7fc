#pragma once
// Lets the renderer take a geometry slot back from the room of the current
// dungeon instance that owns it: the room releases its render data and
// rebuilds when it is drawn again.
namespace world {

void installRoomGeometryEviction();

}  // namespace world

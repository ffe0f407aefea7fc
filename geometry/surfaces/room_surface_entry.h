#pragma once
// Hands the world the builders of this layer for its rooms' floors, ceilings
// and walls, in place of the world's own, which build nothing.
namespace geometry {

void installRoomSurfaceBuilders();
// The world's own builders again.
void removeRoomSurfaceBuilders();

}  // namespace geometry

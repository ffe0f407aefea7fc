#pragma once
// The ribs of a vault trim: the trim's cross-section swept along every
// pointed wall arch and every diagonal quarter circle of a grid of square
// ogive bays over the room. Nothing in the game calls it yet.
#include "world/rooms/room.h"

namespace geometry {

// Into the vault trim's shape-mesh writer (surface kind 9), opened by
// allocateRoomShapeMeshes. True at once for a trim below 1.1920929e-7;
// false without the trim's texture or writer, or when the writer refuses a
// sweep.
bool buildVaultTrimRibs(world::Room& room);

}  // namespace geometry

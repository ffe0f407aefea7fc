#pragma once
// What the room offers the builders of its floor, ceiling and walls: a
// geometry slot to write into and the noise amplitude of its surfaces.
#include "world/rooms/room.h"

namespace world {

// True when the room holds one of the renderer's geometry slots afterwards;
// a room without one asks the renderer (once) and keeps the index it gets.
bool acquireRoomRenderCache(Room& room);

// coarseness x the first wall segment's panel width x 0.25; 0 for a room
// without wall segments, whose outline gave nothing to scale by.
float surfaceNoiseAmplitude(const Room& room, float coarseness);

}  // namespace world

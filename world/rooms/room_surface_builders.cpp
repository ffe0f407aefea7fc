/*
 * Sends floor, ceiling and terrain wall building through one replaceable pointer, which is never
 * null because setting null puts the default back. Installed builders are not owned here and must
 * outlive their use.
 */
#include "world/rooms/room_surface_builders.h"

namespace world {

RoomSurfaceBuilders::~RoomSurfaceBuilders() = default;
bool RoomSurfaceBuilders::buildFloor(Room&) { return true; }
bool RoomSurfaceBuilders::buildCeiling(Room&, uint32_t) { return true; }
bool RoomSurfaceBuilders::buildTerrainWalls(Room&) { return true; }

namespace {
RoomSurfaceBuilders gDefaultBuilders;
RoomSurfaceBuilders* gBuilders = &gDefaultBuilders;
}  // namespace

RoomSurfaceBuilders& roomSurfaceBuilders() { return *gBuilders; }
void setRoomSurfaceBuilders(RoomSurfaceBuilders* builders) { gBuilders = builders ? builders : &gDefaultBuilders; }

}  // namespace world

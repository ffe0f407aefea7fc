/*
 * Forwards floor, ceiling and terrain-wall building to one replaceable global builder, at first a
 * default that builds nothing and reports success; an installed builder is not owned here and must
 * outlive its use.
 */
#include "geometry/room_surfaces.h"

namespace geometry {

RoomSurfaceBuilders::~RoomSurfaceBuilders() = default;
bool RoomSurfaceBuilders::buildFloor(world::Room&) { return true; }
bool RoomSurfaceBuilders::buildCeiling(world::Room&, uint32_t) { return true; }
bool RoomSurfaceBuilders::buildTerrainWalls(world::Room&) { return true; }

namespace {
RoomSurfaceBuilders gDefaultBuilders;
RoomSurfaceBuilders* gBuilders = &gDefaultBuilders;
}  // namespace

RoomSurfaceBuilders& roomSurfaceBuilders() { return *gBuilders; }
void setRoomSurfaceBuilders(RoomSurfaceBuilders* builders) { gBuilders = builders ? builders : &gDefaultBuilders; }

}  // namespace geometry

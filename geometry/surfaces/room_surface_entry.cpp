/*
 * Forwards the world's three surface-building calls to this layer's functions of the same names,
 * through one static object whose address the world is given.
 */
#include "geometry/surfaces/room_surface_entry.h"

#include "geometry/surfaces/surface_dispatch.h"
#include "world/rooms/room_surface_builders.h"

namespace geometry {

namespace {

class GeometrySurfaceBuilders final : public world::RoomSurfaceBuilders {
 public:
  bool buildFloor(world::Room& room) override { return geometry::buildFloor(room); }
  bool buildCeiling(world::Room& room, uint32_t ceilingStyle) override {
    return geometry::buildCeiling(room, ceilingStyle);
  }
  bool buildTerrainWalls(world::Room& room) override { return geometry::buildTerrainWalls(room); }
};

GeometrySurfaceBuilders gBuilders;

}  // namespace

void installRoomSurfaceBuilders() { world::setRoomSurfaceBuilders(&gBuilders); }
void removeRoomSurfaceBuilders() {
  // Clears the hook only while it is still ours, so builders installed by another caller since
  // then stay in place.
  if (&world::roomSurfaceBuilders() == &gBuilders) world::setRoomSurfaceBuilders(nullptr);
}

}  // namespace geometry

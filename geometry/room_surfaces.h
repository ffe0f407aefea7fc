#pragma once
// The builders of a room's floor, ceiling and terrain walls, which fill the
// room's geometry slot. Until the surfaces are built here they build nothing
// and succeed; a caller (or a test) may install builders of its own.
#include <cstdint>

namespace world {
struct Room;
}

namespace geometry {

class RoomSurfaceBuilders {
 public:
  virtual ~RoomSurfaceBuilders();
  virtual bool buildFloor(world::Room& room);
  virtual bool buildCeiling(world::Room& room, uint32_t ceilingStyle);
  virtual bool buildTerrainWalls(world::Room& room);
};

RoomSurfaceBuilders& roomSurfaceBuilders();
// Null restores the default.
void setRoomSurfaceBuilders(RoomSurfaceBuilders* builders);

inline bool buildFloor(world::Room& room) { return roomSurfaceBuilders().buildFloor(room); }
inline bool buildCeiling(world::Room& room, uint32_t ceilingStyle) {
  return roomSurfaceBuilders().buildCeiling(room, ceilingStyle);
}
inline bool buildTerrainWalls(world::Room& room) { return roomSurfaceBuilders().buildTerrainWalls(room); }

}  // namespace geometry

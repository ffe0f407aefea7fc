#pragma once
// The builders of a room's floor, ceiling and terrain walls, which fill the
// room's geometry slot. The geometry layer above the world installs its
// builders; until then they build nothing and succeed (tests install their own).
#include <cstdint>

namespace world {

struct Room;

class RoomSurfaceBuilders {
 public:
  virtual ~RoomSurfaceBuilders();
  virtual bool buildFloor(Room& room);
  virtual bool buildCeiling(Room& room, uint32_t ceilingStyle);
  virtual bool buildTerrainWalls(Room& room);
};

RoomSurfaceBuilders& roomSurfaceBuilders();
// Null restores the default.
void setRoomSurfaceBuilders(RoomSurfaceBuilders* builders);

inline bool buildFloor(Room& room) { return roomSurfaceBuilders().buildFloor(room); }
inline bool buildCeiling(Room& room, uint32_t ceilingStyle) {
  return roomSurfaceBuilders().buildCeiling(room, ceilingStyle);
}
inline bool buildTerrainWalls(Room& room) { return roomSurfaceBuilders().buildTerrainWalls(room); }

}  // namespace world

#pragma once
// What the plan completion asks of a height-map floor: its image read and its
// lowest height set in the plan. The height fields come with the columns and
// room population; until then the default reads nothing and the floor's
// lowest point stays where the plan has it.

namespace world {

struct RoomPlan;
struct Room;

class FloorHeightFieldSource {
 public:
  virtual ~FloorHeightFieldSource();
  // Loads the plan's floor height image and sets its floorHeightMin.
  virtual void prepareFloorHeightField(RoomPlan& plan, Room& room);
};

FloorHeightFieldSource& floorHeightFieldSource();
// Null restores the default.
void setFloorHeightFieldSource(FloorHeightFieldSource* source);

}  // namespace world

#pragma once
// What the plan completion asks of a height-map floor: its image read and
// its lowest height found, which the floor's heights are measured from.

namespace world {

struct RoomPlan;
struct Room;

// Loads the plan's floor height image and sets its floorHeightMin: the
// lowest corner sample over the floor's cells, or, when another room of the
// current instance was built from the same definition, that room's.
// Nothing changes when the image cannot be read.
void prepareFloorHeightField(RoomPlan& plan, Room& room);

}  // namespace world

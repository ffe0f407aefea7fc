#include "geometry/surfaces/default_floor.h"

#include "geometry/surfaces/flat_sheet.h"

namespace geometry {

bool buildDefaultFloor(world::Room& room, uint32_t) {
  const world::RoomPlan& plan = room.plan;
  // The ceiling's coarseness, as the floor has always been built with.
  const FlatSheet sheet{plan.floorTexture,     world::kFloorRange, plan.box.min.y, plan.floorTess, false,
                        plan.ceilingCoarseness};
  return buildFlatSheet(room, sheet, room.floorNormal);
}

}  // namespace geometry

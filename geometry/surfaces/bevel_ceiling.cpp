#include "geometry/surfaces/bevel_ceiling.h"

#include "geometry/surfaces/flat_sheet.h"

namespace geometry {

bool buildBevelCeiling(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  // At the spring height above the floor.
  const FlatSheet sheet{
      plan.ceilingTexture,   world::kCeilingRange, plan.ceilingSpanAngle + plan.box.min.y, plan.panelWidthTess, true,
      plan.ceilingCoarseness};
  return buildFlatSheet(room, sheet, plan.ceilingNormal);
}

}  // namespace geometry

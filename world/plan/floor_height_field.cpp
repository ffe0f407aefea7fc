#include "world/plan/floor_height_field.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "world/images/image_map.h"
#include "world/instances/dungeon_instance.h"
#include "world/plan/room_plan.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr uint32_t kFloorImageKind = 1;
constexpr float kLeastSize = 1.1920929e-7f;

// Whole cells along one side. A floor smaller than a cell still has one,
// so that the image is always sampled and no step divides by zero.
int32_t cellCount(float length, int32_t tessellation) {
  if (tessellation <= 0 || !(length > 0.0f)) return 1;
  const float cells = std::floor(length / static_cast<float>(tessellation));
  return cells >= 1.0f ? static_cast<int32_t>(std::min(cells, 65536.0f)) : 1;
}

}  // namespace

void prepareFloorHeightField(RoomPlan& plan, Room& room) {
  if (!loadImageMap(plan.floorHeightMap, kFloorImageKind, plan.floorHeightFieldName)) return;
  // A definition's rooms share one lowest point. Rooms of no definition
  // have images of their own.
  if (plan.roomDefinitionIndex != -1) {
    if (const DungeonInstance* instance = gDungeonRegistry().current()) {
      if (const Room* other = instance->findRoomByDefinition(plan.roomDefinitionIndex, &room)) {
        plan.floorHeightMin = other->plan.floorHeightMin;
        return;
      }
    }
  }
  const ImageMap& map = plan.floorHeightMap;
  const int32_t nX = cellCount(plan.size.x, plan.floorTess);
  const int32_t nZ = cellCount(plan.size.z, plan.floorTess);
  const int32_t sx = map.width / nX;
  const int32_t sz = map.height / nZ;
  const float scale = plan.floorCoarseness >= kLeastSize ? plan.floorCoarseness : 1.0f;
  auto sample = [&](int32_t x, int32_t y) {
    return imageMapHeight(map, static_cast<uint32_t>(std::max(x, 0)), static_cast<uint32_t>(std::max(y, 0)), scale);
  };
  float lowest = FLT_MAX;
  // Cell rows count up from the image's last row (the room's near z edge,
  // as the floor heights read it); each cell samples its four corners.
  for (int32_t j = 0; j < nZ; ++j) {
    const int32_t y1 = map.height - j * sz;
    const int32_t y0 = y1 - sz;
    for (int32_t i = 0; i < nX; ++i) {
      const int32_t x0 = i * sx;
      const int32_t x1 = x0 + sx;
      lowest = std::min({lowest, sample(x0, y0), sample(x0, y1), sample(x1, y0), sample(x1, y1)});
    }
  }
  plan.floorHeightMin = lowest;
}

}  // namespace world

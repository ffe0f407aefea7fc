/*
 * Builds unit creation requests from a room-relative point and hands them to worldUnits(). Both
 * functions first shift the point by the room box's minimum corner; one then ties the request to
 * the room and its instance, while the other tests the shifted point against the room box and asks
 * for a unit tied to neither. No state is kept between calls.
 */
#include "world/population/room_unit_spawn.h"

#include "world/collision/box_tests.h"
#include "world/rooms/room.h"
#include "world/seams/unit_request.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr int32_t kReasonWorld = 0;
constexpr int32_t kReasonOutsideRooms = 6;
constexpr float kInsideMargin = 0.1f;

core::Vector3 offsetByBoxMinimum(const Room& room, const core::Vector3& p) {
  const core::Vector3& m = room.plan.box.min;
  return {p.x + m.x, p.y + m.y, p.z + m.z};
}

}  // namespace

int32_t spawnRoomUnit(const Room& room, int32_t unitTypeId, const core::Vector3& roomPoint,
                      const core::Vector3& rotation, const core::Vector3& scale, uint8_t mode, uint8_t flag,
                      int32_t placementId) {
  UnitRequest request;
  request.unitTypeId = unitTypeId;
  request.dungeonIndex = room.plan.instanceIndex;
  request.roomId = room.id();
  request.position = offsetByBoxMinimum(room, roomPoint);
  request.rotation = rotation;
  request.scale = scale;
  request.mode = mode;
  request.flag = flag;
  request.reason = kReasonWorld;
  request.placementId = placementId;
  return worldUnits().requestCreateUnit(request);
}

bool spawnOutsideRoom(const Room& room, int32_t unitTypeId, const core::Vector3& roomPoint,
                      const core::Vector3& rotation) {
  const core::Vector3 position = offsetByBoxMinimum(room, roomPoint);
  core::BoundingBox widened = room.plan.box;
  widened.min = {widened.min.x - kInsideMargin, widened.min.y - kInsideMargin, widened.min.z - kInsideMargin};
  widened.max = {widened.max.x + kInsideMargin, widened.max.y + kInsideMargin, widened.max.z + kInsideMargin};
  // The test comes before any request, so true can also mean that no unit was asked for. With a
  // box minimum x of 10, a point at x 9.95 lies above the widened limit of 9.9 and counts as
  // inside on that axis.
  if (boxContainsPoint(widened, position)) return true;
  UnitRequest request;
  request.unitTypeId = unitTypeId;
  request.position = position;
  request.rotation = rotation;
  request.flag = 1;
  request.reason = kReasonOutsideRooms;
  return worldUnits().requestCreateUnit(request) != 0;
}

}  // namespace world

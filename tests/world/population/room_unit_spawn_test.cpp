// Creation requests of units put into a room or outside every room: what
// each request names, and where a point counts as inside the room.
#include "world/population/room_unit_spawn.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/world/population/recorded_requests.h"
#include "world/rooms/room.h"

namespace {

using world_testing::describe;
using world_testing::RecordedRequests;

// A room of instance 3 whose box starts away from the origin in every axis,
// so that a point not offset by the minimum shows.
class RoomUnitSpawnTest : public testing::Test {
 protected:
  // The instance and room numbers go into both the constructor and the plan, so the expected 3 and
  // 17 hold whichever of the two a request is filled from.
  RoomUnitSpawnTest() : room_(3, 17) {
    room_.plan.instanceIndex = 3;
    room_.plan.roomId = 17;
    room_.plan.box = {{1.0f, -2.0f, 4.0f}, {11.0f, 3.0f, 12.0f}};
  }
  // Passed to no call below: it collects the requests merely by being alive, and its answer is
  // what each request returns.
  RecordedRequests recorded_;
  world::Room room_;
};

TEST_F(RoomUnitSpawnTest, ARoomUnitRequestNamesTheRoomAndPassesModeAndFlagAsGiven) {
  struct Case {
    uint8_t mode, flag;
    int32_t placementId;
  };
  const Case cases[] = {{0, 1, -1}, {1, 0, 7}, {1, 2, 0}, {0, 0, 12}};
  for (const Case& c : cases) {
    recorded_.requests.clear();
    recorded_.answer = 5;
    const int32_t result = world::spawnRoomUnit(room_, 42, {2.0f, 0.5f, 3.0f}, {0.0f, 1.25f, 0.0f}, {2.0f, 1.0f, 0.5f},
                                                c.mode, c.flag, c.placementId);
    EXPECT_EQ(result, 5) << "the request's result";
    ASSERT_EQ(recorded_.requests.size(), 1u);
    world::UnitRequest expected;
    expected.unitTypeId = 42;
    expected.dungeonIndex = 3;
    expected.roomId = 17;
    // The room point plus the box minimum: 2 + 1, 0.5 - 2 and 3 + 4. Rotation and scale go through
    // unchanged.
    expected.position = {3.0f, -1.5f, 7.0f};
    expected.rotation = {0.0f, 1.25f, 0.0f};
    expected.scale = {2.0f, 1.0f, 0.5f};
    expected.mode = c.mode;
    expected.flag = c.flag;
    expected.reason = 0;
    expected.holderId = -1;
    expected.placementId = c.placementId;
    EXPECT_EQ(describe(recorded_.requests[0]), describe(expected)) << "mode " << int(c.mode) << " flag " << int(c.flag);
  }
}

// True here means that nothing was refused, not that a unit was made: the call succeeds without
// sending a request.
TEST_F(RoomUnitSpawnTest, APointWithinTheWidenedBoxAsksForNothingOutside) {
  // Room points; the box in room points runs from (0, 0, 0) to (10, 5, 8).
  const core::Vector3 inside[] = {{5.0f, 1.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, {-0.09f, 5.09f, 8.09f}, {10.05f, 2.0f, 4.0f}};
  for (const core::Vector3& p : inside) {
    EXPECT_TRUE(world::spawnOutsideRoom(room_, 42, p, {0.0f, 0.0f, 0.0f})) << p.x << " " << p.y << " " << p.z;
  }
  EXPECT_TRUE(recorded_.requests.empty());
}

TEST_F(RoomUnitSpawnTest, APointBeyondTheMarginAsksForAUnitOutsideEveryRoom) {
  // Each of the first three points leaves the box on a single axis. Together with the inside
  // points they put the margin between 0.09 and 0.11 below the minimum on x, and between 0.09 and
  // 0.2 above the maximum on y and z.
  const core::Vector3 outside[] = {{-0.11f, 1.0f, 4.0f}, {5.0f, 5.2f, 4.0f}, {5.0f, 1.0f, 8.2f}, {30.0f, 0.0f, 0.0f}};
  for (const core::Vector3& p : outside) {
    recorded_.requests.clear();
    EXPECT_TRUE(world::spawnOutsideRoom(room_, 9, p, {0.5f, 1.5f, 0.0f}));
    ASSERT_EQ(recorded_.requests.size(), 1u) << p.x << " " << p.y << " " << p.z;
    world::UnitRequest expected;
    expected.unitTypeId = 9;
    expected.dungeonIndex = -1;
    expected.roomId = -1;
    // Even with no room named, the position is offset by this room's minimum: (30, 0, 0) becomes
    // (31, -2, 4).
    expected.position = {p.x + 1.0f, p.y - 2.0f, p.z + 4.0f};
    expected.rotation = {0.5f, 1.5f, 0.0f};
    expected.scale = {1.0f, 1.0f, 1.0f};
    expected.mode = 0;
    expected.flag = 1;
    expected.reason = 6;
    expected.placementId = -1;
    EXPECT_EQ(describe(recorded_.requests[0]), describe(expected));
  }
  // An answer of 0 is a refusal, and the point, 1 m below the box on x, is far enough out for a
  // request to be made.
  recorded_.answer = 0;
  EXPECT_FALSE(world::spawnOutsideRoom(room_, 9, {-1.0f, 0.0f, 0.0f}, {})) << "a refused request answers false";
}

}  // namespace

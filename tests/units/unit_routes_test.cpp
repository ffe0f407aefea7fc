// Routes through portals: distances into the next room, the ends of an
// opening, and the waypoint toward a point in this room or the next.
#include "units/unit_routes.h"

#include <cmath>

#include "tests/units/physics_world.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Checks how a unit measures distance and picks its next waypoint when the target may lie through
// a door. The fixture builds two rooms joined by a hand-shaped portal and a third without a door,
// then each route test places walkers in room 0. Points given in room 1 come back in room 0's
// coordinates, 10 further along z. Expected route lengths are measured on the floor plane, without
// height.
float flat(core::Vector3 a, core::Vector3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

// Rooms 0 and 1, 10 x 4 x 10; the opening at x 4..6 in room 0's wall z = 10
// is room 1's wall z = 0 (a translation by 10). Doorways reach 1.5 into
// each room; the walker's radius is 0.4.
class UnitRoutes : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    addRoom(0);
    addRoom(1);
    addRoom(2);
    // Room 2 gets no door, which makes it the unreachable target of the tests below.
    world::Portal& door = addDoor(0, *instance_->roomAt(0), *instance_->roomAt(1));
    shape(door.sides[0], 10.0f, {0.0f, 0.0f, 1.0f}, {{4.0f, 0.0f, 8.5f}, {6.0f, 3.0f, 10.5f}});
    // Side 1 is written in room 1's coordinates: its plane z = 0 and box -0.5..1.5 are z = 10 and
    // 9.5..11.5 seen from room 0. Its outward direction is the reverse of side 0's.
    shape(door.sides[1], 0.0f, {0.0f, 0.0f, -1.0f}, {{4.0f, 0.0f, -0.5f}, {6.0f, 3.0f, 1.5f}});
    near_ = &door.sides[0];
  }
  static void shape(world::PortalSide& side, float z, core::Vector3 out, core::BoundingBox doorway) {
    side.portalId = 0;
    side.width = 2.0f;
    side.innerFace = {{4.0f, 0.0f, z}, {6.0f, 3.0f, z}};
    side.wallAcross = out;
    side.wallDirection = {1.0f, 0.0f, 0.0f};
    side.approachBox.box = doorway;
  }
  Unit& mover(core::Vector3 at) { return walker(1, kMonsterKind, 0, at); }
  world::PortalSide* near_ = nullptr;
};

TEST_F(UnitRoutes, DistancesReachIntoTheNextRoomThroughItsPortal) {
  Unit& u = mover({5.0f, 1.0f, 5.0f});
  core::Vector3 p;
  EXPECT_FLOAT_EQ(units::distanceToPointInRoom(u, {5.0f, 1.0f, 1.0f}, 0, p), 4.0f);
  // The point at z = 1 in room 1 is z = 11 from here, 6 away from the unit at z = 5.
  EXPECT_FLOAT_EQ(units::distanceToPointInRoom(u, {5.0f, 1.0f, 1.0f}, 1, p), 6.0f);
  EXPECT_FLOAT_EQ(p.z, 11.0f);
  EXPECT_FLOAT_EQ(units::distanceToPointInRoom(u, {5.0f, 1.0f, 1.0f}, 2, p), -1.0f);
  // An unreachable room also zeroes the output point, which still held the previous answer.
  EXPECT_FLOAT_EQ(p.x + p.y + p.z, 0.0f);

  // Close and overlapping in height: measured flat.
  Unit& above = walker(2, kMonsterKind, 0, {6.0f, 2.0f, 5.0f});
  // The straight distance would be about 1.41, as the units stand 1 apart in height as well.
  EXPECT_FLOAT_EQ(units::attackDistance(u, above, p), 1.0f);
  Unit& far = walker(3, kMonsterKind, 0, {6.0f, 9.0f, 5.0f});
  // With 8 of height between them the height counts: the square root of 1 + 64 is about 8.06.
  EXPECT_GT(units::attackDistance(u, far, p), 8.0f);
}

TEST_F(UnitRoutes, OpeningEndsArePulledInByTheMarginAndTheFarOnesCarriedOver) {
  core::Vector3 a, b;
  units::openingEndpoints(*near_, 0.4f, a, b);
  // Half the width less the margin times 0.7071: 1 - 0.283 = 0.717, so the ends lie at x 4.283 and
  // 5.717. Across the wall the full margin applies.
  const float h = 1.0f - 0.4f * 0.7071f;
  EXPECT_NEAR(a.x, 5.0f - h, 1e-5f);
  EXPECT_NEAR(b.x, 5.0f + h, 1e-5f);
  EXPECT_NEAR(a.z, 10.4f, 1e-5f) << "moved out of the room";
  ASSERT_TRUE(units::farOpeningEndpoints(*near_, 0.4f, a, b));
  // Side 1's outward direction is -z, so its ends lie at z = -0.4 in room 1, which is 9.6 here.
  EXPECT_NEAR(a.z, 9.6f, 1e-5f) << "room 1's ends, 0.4 into room 1, seen from room 0";
  EXPECT_NEAR(b.x, 5.0f + h, 1e-5f);
}

// The returned length need not run through the waypoint: in the far doorway case it is the
// straight distance to the target, while the unit is sent to farA.
TEST_F(UnitRoutes, TheWaypointFollowsTheCaseOfUnitAndTarget) {
  const float h = 1.0f - 0.4f * 0.7071f;
  const core::Vector3 farA{5.0f - h, 1.5f, 9.6f};  // room 1's near end, in room 0
  const core::Vector3 nearB{5.0f + h, 1.5f, 10.4f};
  struct Case {
    const char* name;
    core::Vector3 from;
    core::Vector3 target;
    int32_t room;
    core::Vector3 waypoint;
    float length;
  } cases[] = {
      {"same room: clamped into the box less the radius",
       {2.0f, 1.0f, 2.0f},
       {9.9f, 1.0f, 5.0f},
       0,
       {9.6f, 1.0f, 5.0f},
       flat({2.0f, 1.0f, 2.0f}, {9.6f, 1.0f, 5.0f})},
      {"doorway to beyond the far doorway: the nearer far end",
       {5.5f, 1.0f, 8.8f},
       {0.5f, 1.0f, 0.5f},
       1,
       farA,
       flat({5.5f, 1.0f, 8.8f}, {0.5f, 1.0f, 10.5f})},
      {"at an opening's end: straight on",
       {5.0f - h, 1.0f, 9.6f},
       {0.5f, 1.0f, 0.5f},
       1,
       {0.5f, 1.0f, 10.5f},
       flat({5.0f - h, 1.0f, 9.6f}, {0.5f, 1.0f, 10.5f})},
      {"room to beyond the far doorway: around the near end",
       {1.0f, 1.0f, 3.0f},
       {9.0f, 1.0f, 5.0f},
       1,
       nearB,
       flat({1.0f, 1.0f, 3.0f}, nearB) + flat(nearB, {9.0f, 1.0f, 15.0f})},
      {"room to a target in this room's doorway: the end the line passes",
       {1.0f, 1.0f, 3.0f},
       {5.5f, 1.0f, 9.5f},
       0,
       nearB,
       flat({1.0f, 1.0f, 3.0f}, nearB)},
      {"no portal: stand", {5.0f, 1.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 2, {5.0f, 1.0f, 5.0f}, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // mover reuses id 1, so the previous case's unit has to go first.
    units::gUnitTable().clearUnitTable();
    Unit& u = mover(c.from);
    core::Vector3 w;
    EXPECT_NEAR(units::routePointToward(u, c.target, c.room, w), c.length, 1e-4f);
    // Only x and z are compared; the heights in the table are not checked.
    EXPECT_NEAR(w.x, c.waypoint.x, 1e-4f);
    EXPECT_NEAR(w.z, c.waypoint.z, 1e-4f);
  }
}

TEST_F(UnitRoutes, AimingThroughAnOpeningBendsOnlyWhenTheLineMissesIt) {
  const core::Vector3 a{4.0f, 0.0f, 10.0f}, b{6.0f, 0.0f, 10.0f};
  core::Vector3 w;
  // The line crosses z = 10 at x = 5, inside 4..6, so the target itself comes back with false. The
  // next two cross at x = 0 and x = 10 and bend to the nearer end.
  EXPECT_FALSE(units::aimThroughOpening({5.0f, 0.0f, 5.0f}, {5.0f, 0.0f, 15.0f}, a, b, w));
  EXPECT_FLOAT_EQ(w.z, 15.0f);
  EXPECT_TRUE(units::aimThroughOpening({5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 15.0f}, a, b, w));
  EXPECT_FLOAT_EQ(w.x, 4.0f);
  EXPECT_TRUE(units::aimThroughOpening({5.0f, 0.0f, 5.0f}, {15.0f, 0.0f, 15.0f}, a, b, w));
  EXPECT_FLOAT_EQ(w.x, 6.0f);
}

TEST_F(UnitRoutes, ASideFloorPointIsItsOpeningCentreAtItsFloorLevel) {
  // shape leaves ownBox unset; its floor at 0.25 differs from innerFace's 0, so the result shows
  // which box gives the height.
  near_->ownBox.box = {{4.0f, 0.25f, 9.9f}, {6.0f, 3.0f, 10.1f}};
  const core::Vector3 p = world::portalSideFloorPoint(*near_);
  EXPECT_FLOAT_EQ(p.y, 0.25f);
  EXPECT_FLOAT_EQ(p.x, 5.0f);
}

}  // namespace

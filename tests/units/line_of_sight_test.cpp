// Sight lines within a room and through one portal into the next.
#include "units/line_of_sight.h"

#include "tests/units/physics_world.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Asks whether a straight line between two points is clear, first inside one room, then through
// the door that joins two rooms, and last between real units. Each room has its own coordinates,
// so a point in room 1 lies 10 further along z when seen from room 0. Pillars stay in place once
// added, so the order of the checks within a test matters.
class LineOfSight : public PhysicsWorld {
 protected:
  // Rooms 0 and 1, door 0 in room 0's far wall at z = 10 into room 1's z = 0.
  void SetUp() override {
    PhysicsWorld::SetUp();
    a_ = &addRoom(0);
    b_ = &addRoom(1);
    door_ = &addDoor(0, *a_, *b_);
    // Both boxes describe the same opening, 2 wide and 3 high, each in its own room's coordinates.
    // They reach 1.5 into the room and 0.5 past the wall, which is at z = 10 for side 0 and z = 0
    // for side 1.
    door_->sides[0].approachBox.box = {{4.0f, 0.0f, 8.5f}, {6.0f, 3.0f, 10.5f}};
    door_->sides[1].approachBox.box = {{4.0f, 0.0f, -0.5f}, {6.0f, 3.0f, 1.5f}};
  }
  // A round blocker the sight line tests.
  Unit& pillar(int32_t id, int32_t room, core::Vector3 at, uint8_t marked = 1) {
    Unit& u = make(id, kMonsterKind, room, at);
    u.flags.cylindrical = 1;
    u.item.overlappingObstruction = marked;
    u.motion.radius = 0.5f;
    return u;
  }
  // The ends are always units 1 and 2, so pillars need other ids to count as blockers; no units
  // with these two ids have to exist.
  bool sees(int32_t roomA, core::Vector3 a, int32_t roomB, core::Vector3 b) const {
    return units::lineOfSightBetween(1, a, roomA, 2, b, roomB);
  }
  world::Room* a_ = nullptr;
  world::Room* b_ = nullptr;
  world::Portal* door_ = nullptr;
};

TEST_F(LineOfSight, InOneRoomOnlyMarkedBlockersOnTheLineHide) {
  // The line is the diagonal x = z. A pillar at (5, 5) stands on it, while one at (5, 2) is about
  // 2.1 away, well beyond its radius of 0.5.
  const core::Vector3 a{2.0f, 1.0f, 2.0f}, b{8.0f, 1.0f, 8.0f};
  EXPECT_TRUE(sees(0, a, 0, b));
  pillar(5, 0, {5.0f, 1.0f, 5.0f}, 0);
  EXPECT_TRUE(sees(0, a, 0, b)) << "not an obstruction";
  pillar(6, 0, {5.0f, 1.0f, 2.0f});
  EXPECT_TRUE(sees(0, a, 0, b)) << "off the line";
  pillar(7, 0, {5.0f, 1.0f, 5.0f});
  EXPECT_FALSE(sees(0, a, 0, b));
  // The two units themselves never hide each other.
  EXPECT_TRUE(units::lineOfSightBetween(7, {5.0f, 1.0f, 5.0f}, 0, 2, b, 0));
}

TEST_F(LineOfSight, ThroughAPortalTheLineMustPassBothOpenings) {
  // In room 0's coordinates the second line runs from (1, 5) to (9.5, 11) and meets the wall at x
  // of about 8.1, outside the opening from 4 to 6. The third starts inside the approach box and
  // crosses at about 5.2.
  const struct {
    const char* name;
    core::Vector3 a, b;
    bool sees;
  } cases[] = {{"straight through", {5.0f, 1.0f, 5.0f}, {5.0f, 1.0f, 3.0f}, true},
               {"past the opening", {1.0f, 1.0f, 5.0f}, {9.5f, 1.0f, 1.0f}, false},
               {"from the doorway", {5.0f, 1.0f, 9.0f}, {6.5f, 1.0f, 8.0f}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sees(0, c.a, 1, c.b), c.sees);
  }
  door_->seeThrough = 0;
  EXPECT_FALSE(sees(0, cases[0].a, 1, cases[0].b)) << "a closed door";
  // Opened again, so that the next refusal can only come from the pillar.
  door_->seeThrough = 1;
  pillar(8, 1, {5.0f, 1.0f, 1.5f});
  EXPECT_FALSE(sees(0, cases[0].a, 1, cases[0].b)) << "a blocker beyond";
  EXPECT_FALSE(sees(0, cases[0].a, 2, cases[0].b)) << "no portal to that room";
}

TEST_F(LineOfSight, AUnitSeesNeitherItselfNorWhatIsInNoRoom) {
  Unit& u = make(1, kMonsterKind, 0, {2.0f, 1.0f, 2.0f});
  // It stands halfway between the other two, so having no room is what hides it, not distance.
  Unit& carried = make(2, kMonsterKind, -1, {3.0f, 1.0f, 3.0f});
  Unit& other = make(3, kMonsterKind, 0, {4.0f, 1.0f, 4.0f});
  EXPECT_FALSE(units::lineOfSight(u, u));
  EXPECT_FALSE(units::lineOfSight(u, carried));
  EXPECT_TRUE(units::lineOfSight(u, other));
}

}  // namespace

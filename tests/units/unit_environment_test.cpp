// A unit against its room: walls, floor and ceiling, portals and room entry.
#include <cmath>

#include "tests/units/physics_world.h"
#include "units/unit_operations.h"
#include "units/unit_physics.h"
#include "world/collision/room_heights.h"
#include "world/rooms/room_units.h"

namespace {

using units::Unit;
using units_testing::PhysicsWorld;

// Sets a unit near or beyond a boundary of a small room, runs a collision pass and checks the
// corrected position, the turned velocity and the calls recorded in the trace. Positions are local
// to the unit's room, so passing the door changes both the room index and the coordinates. A
// monster is moved during the pass itself, while the player's pass only leaves a request that
// enterRoom then carries out. The rooms must exist before the door that joins them.
class UnitEnvironment : public PhysicsWorld {
 protected:
  // Rooms 0 and 1, 10 x 4 x 10 each, door 0 in room 0's far wall.
  void SetUp() override {
    PhysicsWorld::SetUp();
    a_ = &addRoom(0);
    b_ = &addRoom(1);
    door_ = &addDoor(0, *a_, *b_);
  }
  world::Room* a_ = nullptr;
  world::Room* b_ = nullptr;
  world::Portal* door_ = nullptr;
};

TEST_F(UnitEnvironment, AWallBounceReflectsWithTheBounceAndReportsTheImpact) {
  Unit& u = item(1, 0, {9.9f, 1.0f, 5.0f});
  u.motion.bounce = 0.5f;
  u.spawn.velocity = {5.0f, 0.0f, 0.0f};
  u.refs.lastBumped = 7;
  units::collideUnitWithEnvironment(&u);
  // Past the limit 9.75 by 0.15: back in by a fifth of that.
  EXPECT_NEAR(u.spawn.position.x, 1.2f * 9.75f - 0.2f * 9.9f, 1e-5f);
  // The velocity into the wall changes by 1 + bounce times itself: 5 - 1.5 x 5 = -2.5, half the
  // speed going back.
  EXPECT_FLOAT_EQ(u.spawn.velocity.x, 5.0f - 1.5f * 5.0f);
  EXPECT_FLOAT_EQ(u.motion.speed, 2.5f);
  EXPECT_EQ(u.flags.touching, 1);
  EXPECT_EQ(u.refs.lastBumped, -1);
  EXPECT_TRUE(traced("onImpact 1 -1 -5.000"));
  EXPECT_TRUE(traced("emitNoise 1 0 0.2500"));
  EXPECT_TRUE(traced("playUnitAudible 1 24 0"));
}

TEST_F(UnitEnvironment, AFastFallOntoTheFloorBouncesAndOnlyTheConsciousMakeNoise) {
  for (uint32_t life : {units::kLifeUp, units::kLifeDead}) {
    SCOPED_TRACE(life);
    trace_.clear();
    Unit& u = item(1, 0, {5.0f, 0.1f, 5.0f});
    u.lifeState = life;
    u.motion.bounce = 0.3f;
    u.motion.contactType = 3;
    u.spawn.velocity = {0.0f, -10.0f, 0.0f};
    units::collideUnitWithEnvironment(&u);
    EXPECT_FLOAT_EQ(u.spawn.velocity.y, 3.0f);
    EXPECT_GE(u.spawn.position.y, 0.25f) << "on or above the floor";
    EXPECT_TRUE(traced("onImpact 1 -1 -10.000")) << "the floor's normal points up";
    EXPECT_EQ(traced("emitNoise 1 0 1.0000"), life == units::kLifeUp);
    // Both passes create unit 1, so the table is emptied before the id is used again.
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitEnvironment, ACeilingHoldsTheUnitBelowIt) {
  Unit& u = item(1, 0, {5.0f, 3.9f, 5.0f});
  a_->plan.ceilingStyle = 0;
  u.motion.bounce = 1.0f;
  u.spawn.velocity = {0.0f, 2.0f, 0.0f};
  units::collideUnitWithEnvironment(&u);
  // With a half size of 0.25 the top of the unit starts at 4.15, above the 4 high room. The limit
  // is asked of the room rather than written down.
  const float ceiling = world::ceilingHeightAt(*a_, 5.0f, 5.0f, nullptr, false);
  EXPECT_LE(u.spawn.position.y, ceiling - 0.25f);
  EXPECT_FLOAT_EQ(u.spawn.velocity.y, -2.0f);
}

TEST_F(UnitEnvironment, TheGroundModeAndMatrixAreRefreshed) {
  Unit& u = walker(1, kMonsterKind, 0, {5.0f, 0.9f, 5.0f});
  u.motion.floorHeight = -1.0f;  // last tick's ground
  u.motion.contactType = 3;
  units::collideUnitWithEnvironment(&u);
  EXPECT_FLOAT_EQ(u.motion.floorHeight, 0.0f);
  EXPECT_EQ(u.motion.contactType, 0) << "standing again: it walks";
  EXPECT_TRUE(traced("playUnitAudible 1 24 0"));
  EXPECT_FLOAT_EQ(u.worldMatrix.m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(u.worldMatrix.m[3][2], 5.0f);
}

TEST_F(UnitEnvironment, AMonsterPassesAnOpenDoorInTheSamePass) {
  Unit& u = walker(1, kMonsterKind, 0, {5.0f, 0.9f, 10.3f});
  u.spawn.velocity = {0.0f, 0.0f, 1.0f};
  units::collideUnitWithEnvironment(&u);
  EXPECT_EQ(u.spawn.roomIndex, 1);
  // Coordinates are carried over to the new room: 10.3 lies 0.3 past the wall at 10, which is z
  // 0.3 in room 1.
  EXPECT_NEAR(u.spawn.position.z, 0.3f, 1e-5f);
  EXPECT_NEAR(u.spawn.position.y, 0.9f, 1e-5f) << "the raised box is lowered again";
  EXPECT_EQ(u.refs.entryPortal, 0);
  EXPECT_TRUE(world::roomHasUnit(*b_, 1));
  EXPECT_FALSE(world::roomHasUnit(*a_, 1));
  EXPECT_EQ(u.motion.discoveredRooms, 1u);
  EXPECT_EQ(door_->playerPassageCount, 0);
  EXPECT_NE(logText().find("Entering AREA"), std::string::npos);
  EXPECT_TRUE(services_.placements.empty());
}

TEST_F(UnitEnvironment, ThePlayerAsksToPassAndIsMovedWhenTheRequestIsCarriedOut) {
  Unit& u = walker(1, kPlayerKind, 0, {5.0f, 0.9f, 10.3f});
  services_.player = 1;
  services_.time = 12.5f;
  units::collideUnitWithEnvironment(&u);
  ASSERT_EQ(services_.placements.size(), 1u);
  // From room, to room and portal, the same three values that enterRoom is given below.
  EXPECT_EQ(services_.placements[0], (std::array<int32_t, 3>{0, 1, 0}));
  EXPECT_EQ(u.spawn.roomIndex, 0) << "not moved by its own step";
  EXPECT_FLOAT_EQ(u.spawn.position.y, 0.9f);

  static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
  // Portal 0 makes enterRoom carry the position through the door, so the zero point is not used: z
  // becomes 0.3, as for the monster.
  units::enterRoom(&u, 0, 1, 0, kZero);
  EXPECT_EQ(u.spawn.roomIndex, 1);
  EXPECT_NEAR(u.spawn.position.z, 0.3f, 1e-5f);
  EXPECT_EQ(door_->playerPassageCount, 1);
  EXPECT_FLOAT_EQ(door_->lastPlayerPassageTime, 12.5f);
}

TEST_F(UnitEnvironment, AClosedDoorIsAWall) {
  door_->open = 0;
  Unit& u = item(1, 0, {5.0f, 1.0f, 10.3f});
  u.motion.bounce = 1.0f;
  u.spawn.velocity = {0.0f, 0.0f, 2.0f};
  units::collideUnitWithEnvironment(&u);
  EXPECT_EQ(u.spawn.roomIndex, 0);
  EXPECT_LT(u.spawn.position.z, 10.0f);
  EXPECT_FLOAT_EQ(u.spawn.velocity.z, -2.0f);
  EXPECT_EQ(u.motion.portalCrossed, -1);
}

TEST_F(UnitEnvironment, InTheDoorwayOnlyTheJambsAnswer) {
  // In the opening but short of room 1: held inside the opening's sides.
  Unit& u = item(1, 0, {4.1f, 1.0f, 10.1f});
  u.motion.bounce = 1.0f;
  u.spawn.velocity = {-1.0f, 0.0f, 1.0f};
  units::collideUnitWithEnvironment(&u);
  EXPECT_EQ(u.spawn.roomIndex, 0);
  EXPECT_EQ(u.motion.portalCrossed, 0);
  EXPECT_EQ(u.motion.portalStandingIn, 0);
  // The centre stays half the unit's size, 0.25, clear of the side of the opening, which puts that
  // side at 4.0.
  EXPECT_GE(u.spawn.position.x, 4.25f);
  EXPECT_FLOAT_EQ(u.spawn.velocity.x, 1.0f) << "the jamb reflects it";
  EXPECT_FLOAT_EQ(u.spawn.velocity.z, 1.0f) << "the way through is free";
  EXPECT_TRUE(traced("onImpact 1 -1 1.000")) << "the impact is the unsigned speed";
}

TEST_F(UnitEnvironment, AUnitFallenBetweenTheRoomsStartsAgain) {
  // The far room's box moved away: the opening leads into neither box.
  platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(&door_->sides[1].toFarRoom.m[0][0]), 0.0f, 0.0f, 30.0f);
  Unit& u = item(1, 0, {5.0f, 1.0f, 10.4f});
  u.spawn.velocity = {0.0f, -1.0f, 3.0f};
  units::collideUnitWithEnvironment(&u);
  // With neither box to hold it, the unit is put back in the middle of its 10 x 10 room and
  // stopped, so that it does not run straight out again.
  EXPECT_FLOAT_EQ(u.spawn.position.x, 5.0f);
  EXPECT_FLOAT_EQ(u.spawn.position.z, 5.0f);
  EXPECT_FLOAT_EQ(u.spawn.velocity.z, 0.0f);
}

TEST_F(UnitEnvironment, NoClippingLeavesEveryUnitAlone) {
  core::gConfig().setConfigInt(cfg::kNoClipping, 1);
  Unit& u = item(1, 0, {5.0f, -2.0f, 10.3f});
  // No ground lies at 7, so finding 7 afterwards shows that not even the floor height was
  // refreshed.
  u.motion.floorHeight = 7.0f;
  units::collideUnitWithEnvironment(&u);
  EXPECT_FLOAT_EQ(u.spawn.position.y, -2.0f);
  EXPECT_EQ(u.spawn.roomIndex, 0);
  EXPECT_FLOAT_EQ(u.motion.floorHeight, 7.0f);
}

TEST_F(UnitEnvironment, UnitsWithoutARoomAreLeftAlone) {
  Unit& carried = item(1, -1, {5.0f, -2.0f, 5.0f});
  carried.spawn.holderId = 3;
  // Room 9 was not added, so an index without a room must be caught as well as the -1 of a carried
  // unit.
  Unit& lost = item(2, 9, {5.0f, -2.0f, 5.0f});
  for (Unit* u : {&carried, &lost}) {
    units::collideUnitWithEnvironment(u);
    EXPECT_FLOAT_EQ(u->spawn.position.y, -2.0f);
  }
}

TEST_F(UnitEnvironment, EnteringAtAPointStopsTheUnitThere) {
  Unit& u = walker(1, kMonsterKind, 0, {2.0f, 0.9f, 2.0f});
  u.spawn.velocity = {3.0f, 0.0f, 0.0f};
  u.spawn.goalPoint = {9.0f, 0.0f, 9.0f};
  b_->plan.visited = 1;
  const float point[3] = {6.0f, 0.9f, 4.0f};
  // Portal -1 means that no door is used and the unit is put at the point given. Goal and look
  // point move there too and the velocity is cleared, or the unit would walk on towards (9, 9), a
  // goal from the room it left.
  units::enterRoom(&u, 0, 1, -1, point);
  EXPECT_EQ(u.spawn.roomIndex, 1);
  EXPECT_FLOAT_EQ(u.spawn.position.x, 6.0f);
  EXPECT_FLOAT_EQ(u.spawn.position.z, 4.0f);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 6.0f);
  EXPECT_FLOAT_EQ(u.motion.lookPoint.z, 4.0f);
  EXPECT_FLOAT_EQ(u.spawn.velocity.x, 0.0f);
  EXPECT_EQ(u.refs.entryPortal, -1);
  EXPECT_EQ(u.motion.discoveredRooms, 0u) << "the room was visited";
  EXPECT_TRUE(world::roomHasUnit(*b_, 1));
}

TEST_F(UnitEnvironment, TheLowestQuarterOfAWalkerPassesOverAStep) {
  // Ground 0.2 up under a body standing at the old floor: a walker's box
  // starts a quarter of its height above its feet and does not meet it; a
  // rigid body's whole box does and is lifted.
  struct Case {
    bool rigid;
    float y;
  } cases[] = {{false, 0.9f}, {true, 0.2f + 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rigid);
    trace_.clear();
    Unit& u = walker(1, kMonsterKind, 0, {5.0f, 0.9f, 5.0f});
    u.flags.rigidBody = c.rigid;
    u.motion.floorHeight = 0.2f;
    u.spawn.velocity = {1.0f, -0.5f, 0.0f};
    // The centre at 0.9 puts the feet at 0 and the height at 1.8. The walker's box starts at 0.45,
    // above the ground at 0.2, and does not touch it; the rigid box starts at 0 and is lifted by
    // 0.2 to 1.1.
    units::collideUnitWithEnvironment(&u);
    EXPECT_FLOAT_EQ(u.spawn.position.y, c.y);
    EXPECT_EQ(traced("onImpact 1 -1 -0.500"), c.rigid);
    units::gUnitTable().clearUnitTable();
    // The room keeps its own list of ids apart from the table, so both are emptied before unit 1
    // is made again.
    a_->unitIds.clear();
  }
}

}  // namespace

// A unit's body from its boxes, where placement puts it in a room, and the
// ray tests against its boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "tests/units/fake_visual.h"
#include "tests/units/unit_world.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_type_extents.h"

namespace {

using units_testing::typeOfKind;

// Checks how a unit's local box becomes a radius, a height and world boxes, where placement
// settles the unit in a room, and how rays meet it. SetUp registers extents for the crate and
// barrel types and makes an instance whose room 0 is a plain box from the origin; placed sends a
// spawn record through the unit table and returns the unit it made. Extents are kept by type
// outside the units, so those a test adds last until TearDown clears them. The order of placing
// matters, because later units have to find a place around earlier ones.
const int32_t kCrate = typeOfKind(49);  // furniture: static
const int32_t kBarrel = typeOfKind(47);
const int32_t kMonster = typeOfKind(39);
const int32_t kPlayer = typeOfKind(35);

// Strict comparisons: boxes that share only a face do not overlap. A crate from z 3.5 to 4.5 is
// clear of one from 4.5 to 5.5.
bool overlaps(const core::BoundingBox& a, const core::BoundingBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y && a.min.z < b.max.z &&
         b.min.z < a.max.z;
}

class UnitBounds : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    units_testing::UnitWorld::SetUp();
    // A cube of side 1 with its base at y 0. Units are positioned by the centre of their box, so a
    // crate on the floor stands at y 0.5.
    units::setUnitTypeExtent(kCrate, {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}});
    units::setUnitTypeExtent(kBarrel, {{-0.3f, 0.0f, -0.3f}, {0.3f, 1.2f, 0.3f}});
    instance_ = &addInstance();
    setRoomBox({10.0f, 4.0f, 10.0f});
  }
  void TearDown() override {
    units_testing::UnitWorld::TearDown();
    units::clearUnitTypeExtents();
  }
  // The near corner stays at the origin, so the far corner is also the size of the room.
  void setRoomBox(const core::Vector3& far) { instance_->roomAt(0)->plan.box = {{0.0f, 0.0f, 0.0f}, far}; }
  // A unit of the type asked for at the point in room 0 (or in none).
  units::Unit& placed(int32_t type, const core::Vector3& at, uint32_t mode = 0, int32_t room = 0) {
    units::UnitSpawnRecord v;
    v.unitTypeId = type;
    v.position = at;
    v.placementMode = mode;
    v.roomIndex = room;
    // A unit in no room gets no dungeon either.
    v.dungeonIndex = room == -1 ? -1 : world::gDungeonRegistry().currentIndex;
    table().requestCreateUnit(v, 0, 1);
    // The request is carried out here, so lastUnitId names the new unit only afterwards. One
    // request per pump keeps the two matched.
    pump();
    return unit(units::lastUnitId());
  }
  // Reads the first box without a check, so the unit needs at least one; a dummy has none.
  static core::BoundingBox worldBox(const units::Unit& u) { return *u.bounds.worldBoxes.items[0]; }

  world::DungeonInstance* instance_ = nullptr;
};

TEST_F(UnitBounds, RadiusAndHeightByPosture) {
  units::setUnitTypeExtent(kMonster, {{-2.0f, 0.0f, -1.0f}, {2.0f, 3.0f, 1.0f}});
  units::setUnitTypeExtent(kPlayer, {{-0.2f, 0.0f, -0.2f}, {0.2f, 1.8f, 0.2f}});
  struct Case {
    const char* name;
    int32_t type;
    bool tumbling, fallenOver;
    float radius, height, halfHeight;
  } cases[] = {
      {"standing", kBarrel, false, false, 0.3f, 1.2f, 0.6f},
      {"fallen over: half its standing height", kBarrel, false, true, 0.6f, 0.6f, 0.3f},
      {"tumbling: a ball of its widest side", kBarrel, true, false, 0.3f, 0.6f, 0.3f},
      {"huge: capped", kMonster, false, false, 0.849f, 3.0f, 1.5f},
      {"the player: always 0.45", kPlayer, false, false, 0.45f, 1.8f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room -1 keeps placement from moving the unit, so only its posture affects the numbers.
    units::Unit& u = placed(c.type, {5.0f, 0.0f, 5.0f}, 0, -1);
    u.flags.tumbling = c.tumbling;
    u.item.fallenOver = c.fallenOver;
    // The posture is set after the unit was made, so the sizes have to be worked out again. The
    // barrel is 0.6 wide and 1.2 high: standing, its radius is 0.3; fallen over, it is 1.2 / 2 =
    // 0.6. The half height is half the resulting height in each case.
    u.recomputeBounds();
    EXPECT_FLOAT_EQ(u.motion.radius, c.radius);
    EXPECT_FLOAT_EQ(u.motion.height, c.height);
    EXPECT_FLOAT_EQ(u.motion.halfHeight, c.halfHeight);
  }
}

TEST_F(UnitBounds, TheWorldBoxFollowsPositionAndScale) {
  units::Unit& u = placed(kCrate, {0.0f, 0.0f, 0.0f}, 0, -1);
  u.spawn.scale = {2.0f, 1.0f, 1.0f};
  // The scale was written straight into the spawn record and shows in the box once the position is
  // set. In x the half width 0.5 x 2 = 1 gives 3 - 1 = 2 to 3 + 1 = 4; z is not scaled and ends at
  // 4 + 0.5.
  u.setUnitPosition({3.0f, 0.5f, 4.0f});
  const core::BoundingBox box = worldBox(u);
  EXPECT_FLOAT_EQ(box.min.x, 2.0f);
  EXPECT_FLOAT_EQ(box.max.x, 4.0f);
  EXPECT_FLOAT_EQ(box.min.y, 0.0f) << "the position is the box's centre";
  EXPECT_FLOAT_EQ(box.max.z, 4.5f);
  EXPECT_FLOAT_EQ(u.motion.radius, 0.849f) << "2 wide, capped";
}

TEST_F(UnitBounds, TipOverTurnsATallObjectOnItsSide) {
  units::Unit& barrel = placed(kBarrel, {5.0f, 0.0f, 5.0f}, 0, -1);
  barrel.item.tipAngle = 1.5707964f;
  barrel.applyTipOver();
  EXPECT_FLOAT_EQ(barrel.motion.radius, 0.6f);
  EXPECT_FLOAT_EQ(barrel.motion.height, 0.6f);
  EXPECT_EQ(barrel.item.fallenOver, 1);
  barrel.item.tipAngle = 0.0f;
  // A marker that is neither the standing 0.3 nor the fallen 0.6, so any new sizing by the second
  // call would show.
  barrel.motion.radius = 1.0f;
  barrel.applyTipOver();
  EXPECT_FLOAT_EQ(barrel.motion.radius, 1.0f) << "once only";

  units::Unit& leaning = placed(kBarrel, {5.0f, 0.0f, 5.0f}, 0, -1);
  // About 29 degrees, against the 90 degrees of the barrel above.
  leaning.item.tipAngle = 0.5f;
  leaning.applyTipOver();
  EXPECT_FLOAT_EQ(leaning.motion.radius, 0.3f) << "too little to fall";
  // The flag goes up here too, though the size stays that of a standing barrel.
  EXPECT_EQ(leaning.item.fallenOver, 1);
}

TEST_F(UnitBounds, PlacementStandsOnTheFloorOrOnOthers) {
  const units::Unit& first = placed(kCrate, {5.0f, 3.0f, 5.0f});
  EXPECT_FLOAT_EQ(first.spawn.position.y, 0.5f) << "settled onto the floor";
  // Asked for the same spot, it rests on the first crate's top: 1.0 + 0.5 = 1.5.
  const units::Unit& second = placed(kCrate, {5.0f, 0.0f, 5.0f});
  EXPECT_FLOAT_EQ(second.spawn.position.y, 1.5f) << "on top of the first";
  EXPECT_FLOAT_EQ(second.spawn.position.x, 5.0f);
  EXPECT_FLOAT_EQ(second.spawn.position.z, 5.0f);
  // Shifted by 0.2 it still overlaps the two below, so it goes on top of both. The stack ends at
  // 3.0, under the ceiling at 4.
  const units::Unit& third = placed(kCrate, {5.2f, 0.0f, 5.0f});
  EXPECT_FLOAT_EQ(third.spawn.position.y, 2.5f) << "a stack of three";
  EXPECT_FLOAT_EQ(third.spawn.goalPoint.y, 2.5f) << "it holds where it stands";
  EXPECT_EQ(third.flags.holdAtGoal, 1);

  // Keeps the height asked for less half its own, 3.0 - 0.5 = 2.5, instead of settling on the
  // floor. The spot is clear of the stack.
  const units::Unit& sunk = placed(kCrate, {2.0f, 3.0f, 2.0f}, 1);
  EXPECT_FLOAT_EQ(sunk.spawn.position.y, 2.5f) << "mode 1 sinks by half its height";
  EXPECT_FLOAT_EQ(sunk.spawn.position.x, 2.0f);

  const units::Unit& nowhere = placed(kCrate, {2.0f, 3.0f, 2.0f}, 0, -1);
  EXPECT_FLOAT_EQ(nowhere.spawn.position.y, 3.0f) << "in no room it stays where asked";
}

TEST_F(UnitBounds, WithoutHeadroomTheSearchGoesSidewaysInsideTheRoom) {
  // Two stacked crates need 2.0, so the ceiling at 1.6 leaves only the sideways search.
  setRoomBox({10.0f, 1.6f, 10.0f});  // no room for a second crate on top
  const units::Unit& first = placed(kCrate, {5.0f, 0.0f, 5.0f});
  // The radius is 0.5: at z 4.5 the boxes still overlap, and at 4.0 they share only the face at
  // 4.5, which counts as free.
  const units::Unit& beside = placed(kCrate, {5.0f, 0.0f, 5.0f});
  EXPECT_FLOAT_EQ(beside.spawn.position.y, 0.5f);
  EXPECT_FLOAT_EQ(beside.spawn.position.x, 5.0f);
  EXPECT_FLOAT_EQ(beside.spawn.position.z, 4.0f) << "moved by its radius until free";
  EXPECT_FALSE(overlaps(worldBox(first), worldBox(beside)));

  // A fixed seed makes the drawn spot the same on each run. The checks name no exact spot, only
  // that the crate lies inside the walls and overlaps neither of the others.
  core::gRandomChannels().setRandomChannelState(1, 12345);
  const units::Unit& drawn = placed(kCrate, {5.0f, 0.0f, 5.0f}, 2);  // mode 2: drawn at once
  const core::BoundingBox box = worldBox(drawn);
  EXPECT_GE(box.min.x, 0.0f);
  EXPECT_LE(box.max.x, 10.0f);
  EXPECT_GE(box.min.z, 0.0f);
  EXPECT_LE(box.max.z, 10.0f);
  EXPECT_FALSE(overlaps(worldBox(first), box));
  EXPECT_FALSE(overlaps(worldBox(beside), box));
}

TEST_F(UnitBounds, AFullRoomEndsTheSearch) {
  // One crate fills the floor and a second on top would need 2.0 of height, so no free spot
  // exists. The search still has to end and leave the unit placed, with its goal at its own
  // position.
  setRoomBox({1.0f, 1.2f, 1.0f});
  placed(kCrate, {0.5f, 0.0f, 0.5f});
  const units::Unit& squeezed = placed(kCrate, {0.5f, 0.0f, 0.5f});
  EXPECT_FLOAT_EQ(squeezed.spawn.position.x, 0.5f) << "the room's only place";
  EXPECT_FLOAT_EQ(squeezed.spawn.goalPoint.z, squeezed.spawn.position.z) << "placed all the same";
}

TEST_F(UnitBounds, ADummyIsNeverPlaced) {
  // The flag belongs to the type, so it is set before the unit is made: otherwise the spawn itself
  // would settle the crate at 0.5.
  database::gDatabase().unitTypeById(kCrate)->dummy = true;
  units::Unit& dummy = placed(kCrate, {5.0f, 3.0f, 5.0f});
  EXPECT_FALSE(dummy.placeUnit({1.0f, 1.0f, 1.0f}, true, false, {}, 0));
  EXPECT_FLOAT_EQ(dummy.spawn.position.y, 3.0f);
  EXPECT_EQ(dummy.bounds.worldBoxes.count, 0u);
}

TEST_F(UnitBounds, PlacementFacesTheGivenRotation) {
  units::Unit& u = placed(kMonster, {5.0f, 0.0f, 5.0f});
  // The look point lies 1 ahead along the heading: a quarter turn about y faces +x, which gives (2
  // + 1, 2).
  ASSERT_TRUE(u.placeUnit({2.0f, 0.0f, 2.0f}, true, true, {0.0f, 1.5707964f, 0.0f}, 0));
  EXPECT_NEAR(u.motion.lookPoint.x, 3.0f, 1e-5f);
  EXPECT_NEAR(u.motion.lookPoint.z, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(u.spawn.facing.y, 1.5707964f);
  EXPECT_FLOAT_EQ(u.motion.targetHeading.y, 1.5707964f);
}

TEST_F(UnitBounds, RaysMeetTheBoxesNotTheGapsBetweenThem) {
  units_testing::FakeVisual visual;
  // The two boxes leave a gap from x -0.5 to 0.5, which one enclosing box would fill.
  const float aMin[3] = {-1.0f, 0.0f, -0.5f}, aMax[3] = {-0.5f, 1.0f, 0.5f};
  const float bMin[3] = {0.5f, 0.0f, -0.5f}, bMax[3] = {1.0f, 1.0f, 0.5f};
  visual.addBox(aMin, aMax);
  visual.addBox(bMin, bMax);
  units::Unit& u = placed(kMonster, {0.0f, 0.0f, 0.0f}, 0, -1);
  visual.attachTo(u);
  // Setting the position rebuilds the world boxes from the visual just attached. They span x 4 to
  // 4.5 and 5.5 to 6, with z from 4.5 to 5.5 in both.
  u.setUnitPosition({5.0f, 0.5f, 5.0f});
  ASSERT_EQ(u.bounds.worldBoxes.count, 2u);
  const core::Vector3 along{0.0f, 0.0f, 1.0f};
  EXPECT_FALSE(u.rayHitsUnit(along, {5.0f, 0.5f, 0.0f}, 0.0f, 100.0f)) << "through the gap";
  EXPECT_TRUE(u.rayHitsUnit(along, {5.75f, 0.5f, 0.0f}, 0.0f, 100.0f));
  // The box begins at z 4.5, beyond the segment's end at 4.
  EXPECT_FALSE(u.rayHitsUnit(along, {5.75f, 0.5f, 0.0f}, 0.0f, 4.0f)) << "the segment ends short";
  u.animation.visual = nullptr;  // the visual goes before the unit
}

TEST_F(UnitBounds, PickingTurnsTheRayIntoTheUnitsFrame) {
  units::setUnitTypeExtent(kMonster, {{-2.0f, 0.0f, -0.5f}, {2.0f, 1.0f, 0.5f}});
  units::Unit& u = placed(kMonster, {0.0f, 0.0f, 0.0f}, 0, -1);
  // After the quarter turn the body spans 0.5 either way in x and 2 in z. The ray at z 1.5 would
  // miss the unturned box, so a hit shows that the rotation is used; at z 2.5 it passes the end.
  u.spawn.rotation = {0.0f, 1.5707964f, 0.0f};  // long along z now
  u.setUnitPosition({0.0f, 0.5f, 0.0f});
  core::Vector3 hit{};
  ASSERT_TRUE(u.pickUnitByRay({-5.0f, 0.5f, 1.5f}, {1.0f, 0.0f, 0.0f}, hit));
  EXPECT_NEAR(hit.x, -0.5f, 1e-4f);
  EXPECT_NEAR(hit.z, 1.5f, 1e-4f);
  EXPECT_FALSE(u.pickUnitByRay({-5.0f, 0.5f, 2.5f}, {1.0f, 0.0f, 0.0f}, hit));
  EXPECT_FALSE(u.pickUnitByRay({-5.0f, 0.5f, 0.0f}, {-1.0f, 0.0f, 0.0f}, hit)) << "pointing away";
}

TEST_F(UnitBounds, StopAndAimHoldsJustAhead) {
  units::Unit& u = placed(kMonster, {1.0f, 0.0f, 1.0f}, 0, -1);
  u.spawn.velocity = {2.0f, 0.0f, 4.0f};
  // A target and a pending action are set up so that the stop can be seen to drop both.
  u.spawn.targetUnitId = 7;
  u.flags.actionPending = 1;
  // The goal lies 0.15 of the velocity ahead: 1 + 2 x 0.15 = 1.3 and 1 + 4 x 0.15 = 1.6.
  u.stopAndAim();
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 1.3f);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.z, 1.6f);
  EXPECT_FLOAT_EQ(u.motion.lookPoint.z, 1.6f);
  EXPECT_FLOAT_EQ(u.spawn.targetPoint.x, 1.3f);
  EXPECT_EQ(u.spawn.targetUnitId, -1);
  EXPECT_EQ(u.flags.actionPending, 0);
}

TEST(OrientedBoxes, CornersInRecordOrder) {
  core::CornerBox record;
  units::setBoxCorners(record, {0.0f, 1.0f, 2.0f}, {3.0f, 4.0f, 5.0f});
  // x changes fastest, then y, then z: bits 0, 1 and 2 of the index choose the far side. Corner 5
  // is binary 101, so far x, near y and far z: (3, 1, 5).
  const float expected[8][3] = {{0, 1, 2}, {3, 1, 2}, {0, 4, 2}, {3, 4, 2}, {0, 1, 5}, {3, 1, 5}, {0, 4, 5}, {3, 4, 5}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(record.corners[i].x, expected[i][0]) << i;
    EXPECT_EQ(record.corners[i].y, expected[i][1]) << i;
    EXPECT_EQ(record.corners[i].z, expected[i][2]) << i;
  }
  EXPECT_FLOAT_EQ(record.centre.y, 2.5f);
}

}  // namespace

// Doors, gates and levers: what each state does over the frames, the
// portals the doors open and shut, and the door block of the file record.
#include <gtest/gtest.h>

#include <memory>

#include "tests/units/fake_visual.h"
#include "tests/units/stats_world.h"
#include "units/door_units.h"
#include "units/unit_seams.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace {

using namespace units;

constexpr int32_t kDoorKind = 52;
constexpr int32_t kGateKind = 53;
constexpr int32_t kLeverKind = 55;
constexpr int32_t kPlainDoor = 231;
// Its portal can be seen through even when it is shut, unlike that of the plain door.
constexpr int32_t kWindowDoor = 234;
constexpr int32_t kQuickGate = 390;
constexpr int32_t kSlowGate = 393;

// A dungeon with two portals, and unit types for doors, gates and a lever. All placed units share
// one fake visual, so its 1.0 s animation sets the length of door swings and lever pulls alike.
class DoorUnits : public units_testing::StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    auto owned = std::make_unique<world::DungeonInstance>();
    instance_ = owned.get();
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    // Portals 3 and 4 are the only ones stored; the tests use other numbers to stand for a missing
    // portal.
    for (int32_t id : {3, 4}) instance_->storePortal(id, new world::Portal(id));
    for (int32_t type : {kPlainDoor, kWindowDoor}) addType(type, kDoorKind);
    // The two gates differ in their unlock time: with zero the gate rises at once, with 0.5 s it
    // jolts first.
    addType(kQuickGate, kGateKind).unlockTime = 0.0f;
    addType(kSlowGate, kGateKind).unlockTime = 0.5f;
    addType(230, kLeverKind);
    visual_.addAnimation(0, 1.0f);
  }
  void TearDown() override {
    world::clearDungeonRegistry();
    StatsWorld::TearDown();
  }
  // Stores the unit in the table, where levers find it by id, initialises it and then attaches the
  // visual. The position is left at its default, so a test that needs another sets it afterwards.
  template <typename T>
  T& place(int32_t id, int32_t kind, int32_t type) {
    auto* unit = new T(id, kind, type);
    gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    CreationRecord record;
    record.spawn.unitTypeId = type;
    unit->initUnit(record);
    visual_.attachTo(*unit);
    return *unit;
  }
  DoorUnit& door(int32_t id, int32_t type, int32_t portal) {
    DoorUnit& d = place<DoorUnit>(id, kDoorKind, type);
    // The creation record names no portal, so it is set once initUnit is done.
    d.portalIndex = portal;
    return d;
  }
  static void tick(Unit& unit, int n) {
    for (int i = 0; i < n; ++i) unit.updateUnit();
  }
  world::Portal& portal(int32_t id) { return *instance_->portalAt(id); }

  units_testing::FakeVisual visual_;
  world::DungeonInstance* instance_ = nullptr;
};

// A 1.0 s swing at 0.6 x the frame delta takes 1.67 s: 17 frames of 0.1 s.
TEST_F(DoorUnits, ADoorSwingsOpenAndShutWithItsPortal) {
  const struct {
    int32_t type;
    uint8_t seeThroughShut;
  } cases[] = {{kPlainDoor, 0}, {kWindowDoor, 1}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    DoorUnit& d = door(id++, c.type, 3);
    // Both cases work portal 3, so it is put into a known shut state first.
    portal(3).open = 0;
    // A door is in state 2 while it opens, 4 while it closes and 0 at rest.
    openDoor(d);
    EXPECT_EQ(d.state, 2);
    tick(d, 16);
    EXPECT_FALSE(d.open) << "still swinging at 0.96 s";
    EXPECT_EQ(portal(3).open, 0);
    // The 17th frame brings 1.02, which is cut to 1.0. The portal changes with this last step and
    // not when the swing begins.
    tick(d, 1);
    EXPECT_TRUE(d.open);
    EXPECT_EQ(d.state, 0);
    EXPECT_FLOAT_EQ(d.animationTime, 1.0f) << "held at the animation's length";
    EXPECT_EQ(portal(3).open, 1);
    EXPECT_EQ(portal(3).seeThrough, 1);

    closeDoor(d);
    EXPECT_EQ(d.state, 4);
    // Closing runs the time back from 1.0 by 0.06 a frame, so it also needs 17 frames and stops at
    // exactly zero.
    tick(d, 17);
    EXPECT_FALSE(d.open);
    EXPECT_EQ(d.animationTime, 0.0f);
    EXPECT_EQ(portal(3).open, 0);
    EXPECT_EQ(portal(3).seeThrough, c.seeThroughShut);
  }
}

TEST_F(DoorUnits, LockedDoorsStayShutAndOpenDoorsCannotBeLocked) {
  DoorUnit& locked = door(1, kPlainDoor, 3);
  // The second argument marks the door as locked by a key as well.
  lockDoor(locked, true);
  EXPECT_TRUE(locked.locked);
  EXPECT_TRUE(locked.keyLocked);
  openDoor(locked);
  toggleDoor(locked);
  // Far more than the 17 frames of a swing, so a late start would show too.
  tick(locked, 30);
  EXPECT_EQ(locked.state, 0);
  EXPECT_FALSE(locked.open);

  DoorUnit& open = door(2, kPlainDoor, 4);
  // Set directly, without a swing. Locking is refused by this flag alone, as the state is still 0.
  open.open = 1;
  lockDoor(open, false);
  EXPECT_FALSE(open.locked);
  toggleDoor(open);
  EXPECT_EQ(open.state, 4) << "an open door toggles shut";
}

TEST_F(DoorUnits, ADoorWhosePortalIsGoneStillSwings) {
  DoorUnit& d = door(1, kPlainDoor, 77);
  openDoor(d);
  tick(d, 17);
  EXPECT_TRUE(d.open);
}

TEST_F(DoorUnits, TheDoorBlockIsWrittenAndReadBack) {
  DoorUnit& d = door(1, kPlainDoor, 4);
  d.locked = 1;
  d.keyLocked = 1;
  d.state = 2;
  d.referencePoint = {1.5f, -2.0f, 0.25f};
  d.animationTime = 0.75f;
  uint8_t block[kDoorBlockSize];
  encodeDoorBlock(d, block);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 1);
  EXPECT_EQ(block[4], 4);  // the portal index, low byte first
  EXPECT_EQ(block[8], 2);
  EXPECT_EQ(block[36], 0);
  // 0.75f is 0x3F400000.
  EXPECT_EQ(block[54], 0x40);
  // The float fills bytes 52 to 55 with the low byte first, 00 00 40 3F.
  EXPECT_EQ(block[55], 0x3F);

  // Starts without a portal, so the 4 read back can only come from the block.
  DoorUnit& copy = door(2, kPlainDoor, -1);
  decodeDoorBlock(copy, block);
  EXPECT_EQ(copy.locked, 1);
  EXPECT_EQ(copy.portalIndex, 4);
  EXPECT_EQ(copy.state, 2);
  EXPECT_FLOAT_EQ(copy.referencePoint.y, -2.0f);
  EXPECT_FLOAT_EQ(copy.animationTime, 0.75f);

  // Bad values do not spoil the whole block: the portal becomes -1 and the state 0. State 3 does
  // exist for gates, but not for doors.
  block[4] = 9;  // no such portal
  block[8] = 3;  // no such state
  decodeDoorBlock(copy, block);
  EXPECT_EQ(copy.portalIndex, -1);
  EXPECT_EQ(copy.state, 0);
}

TEST_F(DoorUnits, GatesRiseAtOnceOrJoltFirst) {
  const struct {
    int32_t type;
    // The 0.5 s unlock time is over by the sixth frame of 0.1 s.
    int joltFrames;
  } cases[] = {{kQuickGate, 0}, {kSlowGate, 6}};
  int32_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto& gate = place<VerticalDoorUnit>(id++, kGateKind, c.type);
    gate.spawn.position = {0.0f, 1.0f, 5.0f};
    tick(gate, 1);
    operateVerticalDoor(gate);
    if (c.joltFrames) {
      EXPECT_EQ(gate.state, 1);
      tick(gate, 3);
      // After 0.3 s of 0.5 s the jolt has gone 0.6 of its way, and its full way is 0.005 along z.
      // The height does not change yet.
      EXPECT_NEAR(gate.spawn.position.z, 5.0f - 0.6f * 0.005f, 1e-5f) << "jolted back at 0.3 s";
      EXPECT_FLOAT_EQ(gate.spawn.position.y, 1.0f);
      tick(gate, c.joltFrames - 3);
    }
    EXPECT_EQ(gate.state, 2);
    tick(gate, 10);  // 1 s of the 2 s travel
    // Half of the travel time lifts the gate by half of 2.2: 1.0 + 1.1 = 2.1. The jolt's shift
    // along z is gone by then.
    EXPECT_NEAR(gate.spawn.position.y, 2.1f, 1e-4f);
    EXPECT_FLOAT_EQ(gate.spawn.position.z, 5.0f);
    tick(gate, 10);
    EXPECT_EQ(gate.state, 0);
    EXPECT_NEAR(gate.spawn.position.y, 3.2f, 1e-4f);

    operateVerticalDoor(gate);
    EXPECT_EQ(gate.state, 4);
    tick(gate, 21);
    EXPECT_NEAR(gate.spawn.position.y, 1.0f, 1e-4f);
    EXPECT_EQ(gate.state, c.joltFrames ? 3 : 0) << "a slow gate locks after lowering";
    // The slow gate spends another six frames in state 3 before it rests; the quick one is already
    // at rest and gets no ticks.
    tick(gate, c.joltFrames);
    EXPECT_EQ(gate.state, 0);
  }
}

TEST_F(DoorUnits, AGateWithoutTravelTimeGoesToItsEndAtOnce) {
  database::UnitTypeRecord& t = addType(394, kGateKind);
  // Without a travel time one tick covers the full 2.2, up from the default height of 0 and later
  // down again.
  t.openCloseTime = 0.0f;
  auto& gate = place<VerticalDoorUnit>(1, kGateKind, 394);
  tick(gate, 1);
  operateVerticalDoor(gate);
  tick(gate, 1);
  EXPECT_FLOAT_EQ(gate.spawn.position.y, 2.2f);
  EXPECT_EQ(gate.state, 0);
  operateVerticalDoor(gate);
  EXPECT_EQ(gate.state, 4) << "it stands up, so it lowers next";
  tick(gate, 1);
  EXPECT_FLOAT_EQ(gate.spawn.position.y, 0.0f);
}

TEST_F(DoorUnits, ALeverPulledTwiceWorksItsDoorAndGateTwice) {
  DoorUnit& d = door(1, kPlainDoor, 3);
  auto& gate = place<VerticalDoorUnit>(2, kGateKind, kQuickGate);
  auto& lever = place<LeverUnit>(3, kLeverKind, 230);
  // The lever knows its targets by unit id: 1 is the door and 2 the gate.
  lever.controlled[0] = 1;
  lever.controlled[1] = 2;
  tick(gate, 1);

  pullLever(lever);
  EXPECT_EQ(lever.state, 1);
  tick(lever, 16);
  EXPECT_EQ(d.state, 0) << "nothing moves before the pull ends";
  // The 17th tick ends the pull and sets both targets going. They have not moved yet, as only the
  // lever has been ticked.
  tick(lever, 1);
  EXPECT_EQ(lever.state, 0);
  EXPECT_EQ(d.state, 2);
  EXPECT_EQ(gate.state, 2);
  // Both must reach their open ends before the second pull, which then sends them back.
  tick(d, 17);
  tick(gate, 20);

  pullLever(lever);
  EXPECT_EQ(lever.state, 2) << "a pulled lever returns";
  tick(lever, 17);
  EXPECT_EQ(lever.animationTime, 0.0f);
  EXPECT_EQ(d.state, 4);
  EXPECT_EQ(gate.state, 4);
}

TEST_F(DoorUnits, ALeverSkipsAUnitThatIsGone) {
  auto& lever = place<LeverUnit>(3, kLeverKind, 230);
  // No unit 40 is in the table. The lever passes over it and still comes to rest.
  lever.controlled[0] = 40;
  pullLever(lever);
  tick(lever, 17);
  EXPECT_EQ(lever.state, 0);
}

}  // namespace

/*
 * Checks how a portal's geometry is built from walls, joined across two rooms, copied to a
 * companion, cleared, and used for room lookups and door placement. A side is first placed from a
 * wall segment, which gives its faces and own box in its room's coordinates. Joining comes after
 * that and needs a room on the far side and both toFarRoom matrices, which carry the boxes from
 * one room into the other. PortalWorld.placeBoth sets up that state, and several tests then change
 * one part of it to see what depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/support/fake_units.h"
#include "tests/world/support/room_world.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using world::Portal;
using world::PortalSide;
using world::Room;
using world::WallSegment;

// A wall from start to end of panels of width 2, its normals as given.
WallSegment wallFrom(core::Vector3 start, core::Vector3 end, core::Vector3 outward, int32_t panels) {
  // Start and end must differ on x or z, since the direction is divided by the length. The panel
  // count is taken as given and not worked out from the length, so a test can ask for a wall with
  // none.
  WallSegment w;
  w.start = start;
  w.end = end;
  const float dx = end.x - start.x, dz = end.z - start.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  w.direction = {dx / length, 0.0f, dz / length};
  w.outwardNormal = outward;
  w.inwardNormal = {-outward.x, -outward.y, -outward.z};
  w.panelCount = panels;
  w.panelWidth = 2.0f;
  w.thickness = 0.5f;
  return w;
}

// The offset sits in row 3, which is where the tests read it back as m[3][0] to m[3][2].
core::Matrix translation(float x, float y, float z) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

TEST(PortalSidePlacement, AWallAlongXGivesTheSlotCentrePlusAndMinusHalfTheWidth) {
  Room room;
  // Both walls are 10 m long with 5 panels; slot 2's centre is x = 5 either way.
  const WallSegment walls[] = {wallFrom({0, 0, 0}, {10, 0, 0}, {0, 0, -1}, 5),
                               wallFrom({10, 0, 10}, {0, 0, 10}, {0, 0, 1}, 5)};
  // Slot 2's centre is 2.5 panels of 2 m from the wall's start: 0 + 5 on the first wall, 10 - 5 on
  // the second. Half of 1.5 either way gives 4.25 and 5.75, and min stays below max even where the
  // wall runs towards -x.
  for (const WallSegment& w : walls) {
    SCOPED_TRACE(w.direction.x);
    PortalSide side;
    side.slotIndex = 2;
    world::placePortalSide(side, room, w, 1.5f, 0.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(side.innerFace.min.x, 4.25f);
    EXPECT_FLOAT_EQ(side.innerFace.max.x, 5.75f);
    EXPECT_FLOAT_EQ(side.outerFace.min.x, 4.25f);
    EXPECT_FLOAT_EQ(side.outerFace.max.x, 5.75f);
    EXPECT_EQ(side.width, 1.5f);
  }
}

TEST(PortalSidePlacement, TheOuterFaceLiesTheWallThicknessOutward) {
  struct Case {
    WallSegment wall;
    float depth;
    float inner;
    float outer;
  } cases[] = {
      {wallFrom({0, 0, 0}, {10, 0, 0}, {0, 0, -1}, 5), 0.0f, 0.0f, -0.5f},
      {wallFrom({10, 0, 10}, {0, 0, 10}, {0, 0, 1}, 5), 0.0f, 10.0f, 10.5f},
      {wallFrom({10, 0, 10}, {0, 0, 10}, {0, 0, 1}, 5), 1.0f, 11.0f, 11.5f},
  };
  Room room;
  // The depth pushes both faces outward: in the third case the inner face goes from 10 to 11, and
  // the outer lies the thickness of 0.5 beyond it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    PortalSide side;
    side.slotIndex = 1;
    world::placePortalSide(side, room, c.wall, 1.0f, 0.5f, 2.5f, 0.25f, c.depth);
    EXPECT_FLOAT_EQ(side.innerFace.min.z, c.inner);
    EXPECT_FLOAT_EQ(side.innerFace.max.z, c.inner);
    EXPECT_FLOAT_EQ(side.outerFace.min.z, c.outer);
    EXPECT_FLOAT_EQ(side.outerFace.max.z, c.outer);
    // Outward is -z in the first case, so the outer face has the smaller z there and the box has
    // to sort the two.
    EXPECT_FLOAT_EQ(side.ownBox.box.min.z, std::fmin(c.inner, c.outer));
    EXPECT_FLOAT_EQ(side.ownBox.box.max.z, std::fmax(c.inner, c.outer));
    EXPECT_FLOAT_EQ(side.innerFace.min.y, 0.75f) << "bottom and top are lifted";
    EXPECT_FLOAT_EQ(side.ownBox.box.max.y, 2.75f);
    EXPECT_EQ(side.wallAcross.z, c.wall.outwardNormal.z);
    EXPECT_EQ(side.wallNormal.z, -c.wall.outwardNormal.z);
  }
}

// A 1.5 m wall of 2 m panels has no whole panel; its one slot still places.
TEST(PortalSidePlacement, AWallWithoutWholePanelsCountsAsOneSlot) {
  Room room;
  WallSegment w = wallFrom({0, 0, 0}, {1.5f, 0, 0}, {0, 0, -1}, 0);
  PortalSide side;
  side.slotIndex = 0;
  world::placePortalSide(side, room, w, 1.0f, 0.0f, 2.0f, 0.0f, 0.0f);
  // The slot centre is still half a panel width from the start, at 1.0, not at the middle of the
  // 1.5 m wall. Half the portal's width of 1 either side gives 0.5 and 1.5.
  EXPECT_FLOAT_EQ(side.innerFace.min.x, 0.5f);
  EXPECT_FLOAT_EQ(side.innerFace.max.x, 1.5f);
  // Dividing zero by the panel count of 0 would show up here as NaN.
  EXPECT_FALSE(std::isnan(side.ownBox.box.min.x));
}

TEST(PortalSidePlacement, TheSpanStartsAtTheSidesBaseHeight) {
  Room room;
  PortalSide side;
  side.slotIndex = 0;
  // This is an input: the span takes its bottom from the own box, so the value must be set before
  // the call. Adding the height of 2 gives the top, 3.25.
  side.ownBox.box.min.y = 1.25f;
  world::placePortalSideSpan(side, room, wallFrom({0, 0, 0}, {4, 0, 0}, {0, 0, -1}, 2), 1.0f, 2.0f);
  EXPECT_EQ(side.innerFace.min.y, 1.25f);
  EXPECT_EQ(side.innerFace.max.y, 3.25f);
}

struct PortalWorld : world_testing::RoomWorld {
  world::DungeonInstance& instance = addInstance();
  Room* a = instance.createRoom();
  Room* b = instance.createRoom();
  Portal* portal = instance.portalAt(instance.createPortal());
  world_testing::FakeUnits units;

  // Side 0 in room a at its north wall, side 1 in room b at its south wall;
  // b lies 10 m north of a.
  void placeBoth() {
    PortalSide& near = portal->sides[0];
    PortalSide& far = portal->sides[1];
    near.roomId = a->id();
    far.roomId = b->id();
    near.slotIndex = far.slotIndex = 2;
    world::placePortalSide(near, *a, wallFrom({10, 0, 10}, {0, 0, 10}, {0, 0, 1}, 5), 1.0f, 0.0f, 2.0f, 0, 0);
    world::placePortalSide(far, *b, wallFrom({0, 0, 0}, {10, 0, 0}, {0, 0, -1}, 5), 1.0f, 0.0f, 2.0f, 0, 0);
    // The two matrices undo each other. They lay a's outer face at z = 10.5 on b's inner face at z
    // = 0, so the two wall thicknesses fill the same half metre.
    near.toFarRoom = translation(0, 0, -10.5f);
    far.toFarRoom = translation(0, 0, 10.5f);
  }
};

TEST(PortalJoin, AnUnbuiltFarSideChangesNothing) {
  PortalWorld w;
  w.placeBoth();
  w.portal->sides[1].roomId = -1;
  const PortalSide before0 = w.portal->sides[0];
  EXPECT_FALSE(world::joinPortalSides(*w.portal));
  EXPECT_EQ(w.portal->sides[0].openingBox.box.max.z, before0.openingBox.box.max.z);
  EXPECT_EQ(w.portal->sides[0].approachBox.box.min.x, 0.0f);
  EXPECT_EQ(w.portal->sides[1].openingBox.box.min.z, 0.0f);
}

TEST(PortalJoin, BothSidesGetTheJoinedOpeningInTheirOwnRoom) {
  PortalWorld w;
  w.placeBoth();
  ASSERT_TRUE(world::joinPortalSides(*w.portal));
  // Side 0 spans z 10 .. 10.5 and side 1, carried back, 10.5 - 0.5 .. 10.5.
  const auto& o0 = w.portal->sides[0].openingBox.box;
  EXPECT_FLOAT_EQ(o0.min.z, 10.0f);
  EXPECT_FLOAT_EQ(o0.max.z, 10.5f);
  EXPECT_FLOAT_EQ(o0.min.x, 4.5f);
  EXPECT_FLOAT_EQ(o0.max.x, 5.5f);
  const auto& a0 = w.portal->sides[0].approachBox.box;
  // The opening from 10 to 10.5 becomes 8.5 to 12, so the approach box reaches into the rooms on
  // both sides of the wall.
  EXPECT_FLOAT_EQ(a0.min.z, 8.5f) << "grown 1.5 along the wall normal";
  EXPECT_FLOAT_EQ(a0.max.z, 12.0f);
  EXPECT_FLOAT_EQ(a0.min.x, 4.5f) << "not along the wall";
  const auto& o1 = w.portal->sides[1].openingBox.box;
  EXPECT_FLOAT_EQ(o1.min.z, -0.5f);
  EXPECT_FLOAT_EQ(o1.max.z, 0.0f);
  EXPECT_FLOAT_EQ(w.portal->sides[1].approachBox.box.max.z, 1.5f);
}

TEST(PortalCompanion, TakesTheMainGeometryMovedAlongTheWallAndJoins) {
  PortalWorld w;
  w.placeBoth();
  Portal* companion = w.instance.portalAt(w.instance.createPortal());
  companion->companion = 1;
  companion->sides[0].roomId = w.a->id();
  companion->sides[1].roomId = w.b->id();
  companion->sides[0].slotIndex = 1;
  // Both matrices are set before the copy, because the copy also joins the sides and the join
  // carries their boxes across.
  companion->sides[1].toFarRoom = translation(0, 0, 10.5f);
  companion->sides[0].toFarRoom = translation(0, 0, -10.5f);
  const WallSegment wall = wallFrom({0, 0, 0}, {10, 0, 0}, {0, 0, -1}, 5);
  world::copyCompanionPortal(*companion, *w.portal, wall);
  // (main slot 2 - companion slot 1) x 2 m along +x.
  EXPECT_FLOAT_EQ(companion->sides[0].ownBox.box.min.x, w.portal->sides[0].ownBox.box.min.x + 2.0f);
  EXPECT_FLOAT_EQ(companion->sides[1].ownBox.box.max.x, w.portal->sides[1].ownBox.box.max.x + 2.0f);
  // Only the boxes move. The faces stay at the main portal's place, so a companion's faces do not
  // tell where the companion itself is.
  EXPECT_FLOAT_EQ(companion->sides[0].innerFace.min.x, w.portal->sides[0].innerFace.min.x) << "faces are copied";
  EXPECT_FLOAT_EQ(companion->sides[0].openingBox.box.min.x, 6.5f) << "joined after the move";
}

TEST(PortalReset, ClearsTheSideButKeepsMatrixOwnBoxDirectionAndDoorUnit) {
  PortalWorld w;
  w.placeBoth();
  PortalSide& side = w.portal->sides[1];
  side.doorUnitId = 9;
  side.hasDoor = 1;
  side.loopId = 4;
  side.openingLight[0] = 0.5f;
  side.trims[1].sizes[0] = 2.0f;
  // A copy, because side refers to the very object that sealPortal clears.
  const PortalSide kept = side;
  world::sealPortal(*w.portal);
  EXPECT_EQ(w.portal->open, 0);
  EXPECT_EQ(w.portal->sealed, 1);
  EXPECT_EQ(w.portal->seeThrough, 0);
  EXPECT_EQ(side.roomId, -1);
  EXPECT_EQ(side.portalId, -1);
  EXPECT_EQ(side.hasDoor, 0);
  EXPECT_EQ(side.loopId, -1);
  EXPECT_EQ(side.width, 0.0f);
  EXPECT_EQ(side.innerFace.max.x, 0.0f);
  EXPECT_EQ(side.wallAcross.z, 0.0f);
  EXPECT_EQ(side.openingLight[0], 0.0f);
  EXPECT_EQ(side.openingLight[3], 1.0f);
  // Cleared does not mean all zeros: trim sizes and ids go to -1, the fourth light value to 1 and
  // the room height to 0.5.
  EXPECT_EQ(side.trims[1].sizes[0], -1.0f);
  EXPECT_EQ(side.roomHeight, 0.5f);
  EXPECT_EQ(side.openingTopKind, 1);
  EXPECT_EQ(side.toFarRoom.m[3][2], kept.toFarRoom.m[3][2]);
  EXPECT_EQ(side.ownBox.box.max.x, kept.ownBox.box.max.x);
  EXPECT_EQ(side.wallDirection.x, kept.wallDirection.x);
  // The id outlives hasDoor, so a doorUnitId does not by itself mean that the side has a door.
  EXPECT_EQ(side.doorUnitId, 9);
  EXPECT_EQ(w.portal->sides[0].roomId, w.a->id()) << "the first side stays";
}

TEST(PortalLookups, ThroughASideTolerateNoRoomAndAMissingRoom) {
  PortalWorld w;
  w.placeBoth();
  EXPECT_EQ(world::roomAcrossPortal(w.portal, w.a->id()), w.b);
  EXPECT_EQ(world::roomAcrossPortal(w.portal, w.b->id()), w.a);
  EXPECT_EQ(world::roomAcrossPortal(w.portal, 999), nullptr) << "a room on neither side";
  EXPECT_EQ(world::roomAcrossPortal(nullptr, w.a->id()), nullptr);
  w.portal->sides[1].roomId = 77;  // names no built room
  EXPECT_EQ(world::roomAcrossPortal(w.portal, w.a->id()), nullptr);
  w.portal->sides[1].roomId = -1;
  EXPECT_EQ(world::roomAcrossPortal(w.portal, w.a->id()), nullptr);
  // Side 1 is free here and holds -1 itself; matching the asker's -1 against it would answer room
  // a.
  EXPECT_EQ(world::roomAcrossPortal(w.portal, -1), nullptr) << "no room asks: the free side must not answer for it";
  EXPECT_EQ(world::nearPortalSide(w.portal, -1), nullptr);
  // Puts b back, so that the missing current instance is the only reason left for a null answer.
  w.portal->sides[1].roomId = w.b->id();
  world::gDungeonRegistry().currentIndex = -1;
  EXPECT_EQ(world::roomAcrossPortal(w.portal, w.a->id()), nullptr) << "no current instance";
}

TEST(PortalClaim, TheFirstFreeSideTakesTheRoom) {
  Portal portal(3);
  EXPECT_EQ(portal.sides[0].portalId, 3);
  EXPECT_EQ(portal.sides[1].portalId, 3);
  EXPECT_EQ(world::claimFreePortalSide(&portal, 5), &portal.sides[0]);
  EXPECT_EQ(world::claimFreePortalSide(&portal, 6), &portal.sides[1]);
  EXPECT_EQ(world::claimFreePortalSide(&portal, 7), nullptr);
  EXPECT_EQ(portal.sides[0].roomId, 5);
  EXPECT_EQ(portal.sides[1].roomId, 6);
  EXPECT_EQ(world::claimFreePortalSide(nullptr, 7), nullptr);
}

TEST(PortalDoor, ADoorUnitStandsAtTheSecondSidesFloorPointAndClosesThePortal) {
  struct Case {
    bool door0, door1, farBuilt, doorUnit;
    bool placed;
  } cases[] = {
      {true, false, true, true, true},   {false, true, true, true, true},  {false, false, true, true, false},
      {true, false, false, true, false}, {true, true, true, false, false},
  };
  // A flag on either side is enough, but side 1 must have a room and name a door unit. Unit 40
  // exists in every case; the last one places nothing because no side names it.
  for (const Case& c : cases) {
    PortalWorld w;
    w.placeBoth();
    w.units.add(40);
    w.portal->sides[0].hasDoor = c.door0;
    w.portal->sides[1].hasDoor = c.door1;
    if (!c.farBuilt) w.portal->sides[1].roomId = -1;
    if (c.doorUnit) w.portal->sides[1].doorUnitId = 40;
    // Set after placeBoth, which has already written this box with a bottom of 0.
    w.portal->sides[1].ownBox.box.min.y = 0.25f;
    // True even when nothing is placed; the open flag and the recorded placements tell the cases
    // apart.
    EXPECT_TRUE(world::placeFlaggedPortalDoor(*w.portal, nullptr));
    EXPECT_EQ(w.portal->open, c.placed ? 0 : 1);
    const auto& placements = w.units[40].doorPlacements;
    ASSERT_EQ(placements.size(), c.placed ? 1u : 0u);
    if (!c.placed) continue;
    EXPECT_EQ(w.units[40].doorPortal, w.portal->id);
    // The middle of side 1's inner face: slot 2's centre at x = 5, and z = 0, the wall's face
    // towards the room.
    EXPECT_FLOAT_EQ(placements[0].x, 5.0f);
    EXPECT_FLOAT_EQ(placements[0].y, 0.25f) << "at the side's base height";
    EXPECT_FLOAT_EQ(placements[0].z, 0.0f);
  }
}

}  // namespace

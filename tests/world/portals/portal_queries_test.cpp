/*
 * Builds small rooms with hand-wired portals and checks the answers of the portal queries: random
 * picks, the last portal used, doors and locks, nearest and farthest searches, and lookups through
 * neighbouring rooms. The order in which portals are added to a room's portalIds matters, as it
 * decides ties and early stops. Doors live in the global unit table and are tied to a portal only
 * by the id in a side's doorUnitId. An id of -1 stands for no portal or no room.
 */
#include "world/portals/portal_queries.h"

#include <gtest/gtest.h>

#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "units/unit_kinds.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using core::Vector3;
using world::Portal;
using world::Room;

// An instance with a room whose portals the tests add; each portal's facing
// side has its inner face shrunk to the centre given.
struct PortalWorld : world_testing::RoomWorld {
  world::DungeonInstance& instance = addInstance();
  Room& room = *instance.createRoom();

  // The face's minimum and maximum are the same point, so its centre is exactly the value given.
  // The portal is listed only in the near room; a test that wants the other room to know it must
  // add the id there itself.
  Portal& addPortal(int32_t farRoom, Vector3 centre = {0, 0, 0}, Room* near = nullptr) {
    Room& owner = near ? *near : room;
    Portal& p = *instance.portalAt(instance.createPortal());
    p.sides[0].roomId = owner.id();
    p.sides[0].innerFace = {centre, centre};
    p.sides[1].roomId = farRoom;
    owner.portalIds.push_back(p.id);
    return p;
  }
  // The side that is to have this door must be given the same id in doorUnitId; storing the unit
  // links it to no portal.
  units::DoorUnit& addDoor(int32_t id, bool locked) {
    auto* door = new units::DoorUnit();
    door->unitId = id;
    door->baseKind = 52;
    door->locked = locked ? 1 : 0;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), door);
    return *door;
  }
};

TEST(PortalQueries, RandomPicksDrawOnlyWhenThereIsAChoice) {
  PortalWorld w;
  Portal& closed = w.addPortal(-1);
  closed.open = 0;
  Portal& companion = w.addPortal(-1);
  companion.companion = 1;
  Portal& only = w.addPortal(-1);
  world_testing::setTerrainState(1234);
  // Only the third portal qualifies: the first is closed and the second is a companion.
  EXPECT_EQ(world::pickRandomOpenPortal(w.room), only.id);
  EXPECT_EQ(world_testing::terrainState(), 1234u) << "one open portal takes no draw";

  // A passage time takes the portal out of the unvisited pick only; the random open pick further
  // down still counts it.
  only.lastPlayerPassageTime = 3.0f;
  EXPECT_EQ(world::pickRandomUnvisitedPortal(w.room), -1) << "the one open portal was passed through";
  Portal& unvisited = w.addPortal(-1);
  EXPECT_EQ(world::pickRandomUnvisitedPortal(w.room), unvisited.id);
  EXPECT_EQ(world_testing::terrainState(), 1234u);

  // Two open portals: the k-th of them by one draw, k = floor(u * 2) here.
  const float u = world_testing::terrainDrawsFrom(1234, 1)[0];
  // The state is still 1234, so this draw is u: 0.3 would give k = 0 and the first open portal,
  // 0.7 would give k = 1 and the second.
  const int32_t picked = world::pickRandomOpenPortal(w.room);
  EXPECT_EQ(world_testing::terrainDrawsSince(1234), 1);
  EXPECT_EQ(picked, u < 0.5f ? only.id : unvisited.id);
}

TEST(PortalQueries, LastUsedByPlayerIsTheLatestPassageAndNoneInARoomNeverLeft) {
  PortalWorld w;
  Portal& a = w.addPortal(-1);
  Portal& b = w.addPortal(-1);
  Portal& c = w.addPortal(-1);
  EXPECT_EQ(world::portalLastUsedByPlayer(w.room), -1);
  a.lastPlayerPassageTime = 3.0f;
  b.lastPlayerPassageTime = 7.0f;
  c.lastPlayerPassageTime = 7.0f;
  EXPECT_EQ(world::portalLastUsedByPlayer(w.room), b.id) << "the first of a tie";
  b.companion = 1;
  c.companion = 1;
  EXPECT_EQ(world::portalLastUsedByPlayer(w.room), a.id) << "companions are never answered";
  EXPECT_EQ(world::portalLastUsedByPlayer(Room()), -1) << "a room without portals";
}

TEST(PortalQueries, TryOpenPortalAndDoorLocks) {
  enum Slot { kEmpty, kNotADoor, kOpenable, kLocked };
  struct Case {
    const char* name;
    bool open;
    bool farLeadsSomewhere;
    Slot nearSlot, farSlot;
    bool mayPass, locked, doorOpens;
  } cases[] = {
      {"no door, far side leads on", true, true, kEmpty, kEmpty, true, false, false},
      {"no door, far side leads nowhere", true, false, kEmpty, kEmpty, false, false, false},
      {"portal closed", false, true, kEmpty, kEmpty, false, false, false},
      {"not a door in the facing slot", true, true, kNotADoor, kEmpty, false, false, false},
      {"not a door in the far slot", true, true, kEmpty, kNotADoor, true, false, false},
      {"door on the facing side", true, true, kOpenable, kEmpty, true, false, true},
      {"door on the far side", true, true, kEmpty, kOpenable, true, false, true},
      {"locked door on the facing side", true, true, kLocked, kEmpty, false, true, false},
      {"locked door on the far side", true, true, kEmpty, kLocked, false, true, false},
      {"locked far door of a side that leads nowhere", true, false, kEmpty, kLocked, false, false, false},
  };
  // A facing slot that holds something other than a door blocks the way, while in the far slot it
  // is passed over. A far door counts only if its side has a room, so the last case is neither
  // locked nor passable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalWorld w;
    Room& far = *w.instance.createRoom();
    Portal& p = w.addPortal(c.farLeadsSomewhere ? far.id() : -1);
    p.open = c.open ? 1 : 0;
    // Stays null for an empty slot and for a unit that is no door, which skips the state check. No
    // case has doors in both slots, so one pointer is enough.
    units::DoorUnit* door = nullptr;
    auto fill = [&](world::PortalSide& side, Slot slot, int32_t id) {
      if (slot == kEmpty) return;
      side.doorUnitId = id;
      if (slot == kNotADoor) {
        w.addUnit(id);
      } else {
        door = &w.addDoor(id, slot == kLocked);
      }
    };
    fill(p.sides[0], c.nearSlot, 40);
    fill(p.sides[1], c.farSlot, 41);

    // Asked first because tryOpenPortal may change the door's state.
    EXPECT_EQ(world::portalDoorLocked(w.room, p.id), c.locked);
    EXPECT_EQ(world::tryOpenPortal(w.room, p.id), c.mayPass);
    if (door) {
      EXPECT_EQ(door->state == 2, c.doorOpens) << "the door is told to open";
    }
    EXPECT_EQ(p.open, c.open ? 1 : 0) << "the door, not the query, changes the portal";
  }
}

// Portals are walked in order until an open one lies less than a squared distance of 2 from the
// second point; the expected answers fit the portal nearest the first point among those already
// passed. In the fifth case the raised centre (10, 1, 0) is 1.5 from (10, -0.5, 0), squared 2.25,
// so the search goes on. Without the lift the squared distance is 0.25 and the search stops,
// leaving portal 0.
TEST(PortalQueries, BestPortalTowardsStopsNearTheSecondPoint) {
  // Three portals along x at 0, 10 and 20.
  struct Case {
    const char* name;
    Vector3 first, second;
    float lift;
    bool firstOpen;
    int expected;  // index of the portal, -1 none
  } cases[] = {
      {"stops at the third portal, the best before it wins", {0, 1, 0}, {20, 1, 0}, 1.0f, true, 0},
      {"stops at the first open portal", {20, 0, 0}, {0.5f, 1.5f, 0}, 1.0f, true, -1},
      {"a squared distance of exactly 2 goes on", {20, 0, 0}, {1, 1, 0}, 0.0f, true, 2},
      {"a closed portal does not stop the search", {20, 0, 0}, {0.5f, 0, 0}, 0.0f, false, 2},
      {"the lift keeps a centre out of reach", {20, 0, 0}, {10, -0.5f, 0}, 1.0f, true, 2},
      {"without the lift the same centre is in reach", {20, 0, 0}, {10, -0.5f, 0}, 0.0f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalWorld w;
    Portal* portals[3] = {&w.addPortal(-1, {0, 0, 0}), &w.addPortal(-1, {10, 0, 0}), &w.addPortal(-1, {20, 0, 0})};
    portals[0]->open = c.firstOpen ? 1 : 0;
    // A value no portal has, so that a result of -1 can be seen to leave the output untouched.
    Vector3 centre{-9, -9, -9};
    const int32_t id = world::bestPortalTowards(w.room, c.first, c.second, &centre, c.lift);
    EXPECT_EQ(id, c.expected < 0 ? -1 : portals[c.expected]->id);
    const Vector3 expectedCentre =
        c.expected < 0 ? Vector3{-9, -9, -9} : Vector3{10.0f * static_cast<float>(c.expected), c.lift, 0};
    EXPECT_FLOAT_EQ(centre.x, expectedCentre.x);
    EXPECT_FLOAT_EQ(centre.y, expectedCentre.y);
  }
}

TEST(PortalQueries, NearestAndFarthestSkipLockedDoorsInModeTwo) {
  PortalWorld w;
  Portal& near = w.addPortal(-1, {1, 0, 0});
  Portal& middle = w.addPortal(-1, {5, 0, 0});
  Portal& far = w.addPortal(-1, {9, 0, 0});
  near.sides[0].doorUnitId = 40;
  w.addDoor(40, true);
  far.sides[0].doorUnitId = 41;
  w.addDoor(41, true);
  const Vector3 origin{0, 0, 0};
  Vector3 centre{};

  EXPECT_EQ(world::nearestPortal(w.room, origin, &centre, 1, -1, 0.5f), near.id);
  EXPECT_FLOAT_EQ(centre.y, 0.5f) << "the centre is raised by the lift";
  // Mode 1 ignores locks; mode 2 passes over the locked doors at 1 and 9 and leaves the portal at
  // 5.
  EXPECT_EQ(world::nearestPortal(w.room, origin, &centre, 2, -1, 0.0f), middle.id);
  EXPECT_EQ(world::nearestPortal(w.room, origin, &centre, 1, near.id, 0.0f), middle.id) << "the skipped id";
  EXPECT_EQ(world::farthestPortal(w.room, origin, &centre, 1), far.id);
  EXPECT_FLOAT_EQ(centre.x, 9.0f);
  // farthestPortal takes no lift argument; it raises the centre by 1.3 itself.
  EXPECT_FLOAT_EQ(centre.y, 1.3f);
  EXPECT_EQ(world::farthestPortal(w.room, origin, &centre, 2), middle.id);
  // Closing the middle portal leaves only the two locked ones, so mode 2 finds nothing.
  middle.open = 0;
  EXPECT_EQ(world::farthestPortal(w.room, origin, nullptr, 2), -1);
  EXPECT_EQ(world::nearestPortal(w.room, origin, nullptr, 2, -1, 0.0f), -1);
}

TEST(PortalQueries, LookupsAndNeighbourTypes) {
  // room - b - c in a row, c of type 5; a portal of room leads nowhere.
  PortalWorld w;
  Room& b = *w.instance.createRoom();
  Room& c = *w.instance.createRoom();
  c.plan.roomType = 5;
  Portal& nowhere = w.addPortal(-1);
  Portal& toB = w.addPortal(b.id());
  toB.sides[0].wallIndex = 2;
  toB.sides[0].slotIndex = 1;
  toB.sides[0].openingKey = 0;
  toB.sides[1].toFarRoom.m[3][0] = 4.0f;
  b.portalIds.push_back(toB.id);
  Portal& bToC = w.addPortal(c.id(), {}, &b);

  EXPECT_EQ(world::portalToRoom(w.room, b.id()), toB.id);
  EXPECT_EQ(world::portalToRoom(w.room, -1), -1) << "a side leading nowhere is never answered";
  EXPECT_EQ(world::portalToRoom(w.room, c.id()), -1);
  EXPECT_EQ(world::findPortalId(w.room, &toB), toB.id);
  EXPECT_EQ(world::findPortalId(w.room, &bToC), -1);
  EXPECT_EQ(world::findPortalId(w.room, nullptr), -1);
  EXPECT_EQ(world::findPortalByOpening(w.room, 2, 1, 0), toB.id);
  EXPECT_EQ(world::findPortalByOpening(w.room, 2, 1, 1), -1);
  (void)nowhere;

  EXPECT_EQ(world::countNeighboursOfType(b, 5, -1), 1);
  EXPECT_EQ(world::countNeighboursOfType(b, 5, bToC.id), 0);
  // The third argument limits how many portals the search may cross: 0 looks at the room itself,
  // and c is two away from room. The answer is 1 or -1, so a bare truth test would take a miss for
  // a hit.
  EXPECT_EQ(world::roomTypeReachable(c, 5, 0, -1), 1);
  EXPECT_EQ(world::roomTypeReachable(w.room, 5, 1, -1), -1);
  EXPECT_EQ(world::roomTypeReachable(w.room, 5, 2, -1), 1);
  // With bToC barred, b can only reach room, whose other portal leads nowhere, so a depth of 3
  // does not help.
  EXPECT_EQ(world::roomTypeReachable(b, 5, 3, bToC.id), -1) << "never back through the portal come by";

  // From room, a point of b comes across by the far side's matrix; from b by room's side.
  Vector3 point{1, 2, 3};
  world::transformThroughPortal(w.room, toB, point);
  EXPECT_FLOAT_EQ(point.x, 5.0f);
  toB.sides[0].toFarRoom.m[3][2] = -1.0f;
  point = {1, 2, 3};
  // The room asking picks the matrix. From b it is side 0's, which takes 1 off z, and the 4 on x
  // used above plays no part.
  world::transformThroughPortal(b, toB, point);
  EXPECT_FLOAT_EQ(point.x, 1.0f);
  EXPECT_FLOAT_EQ(point.z, 2.0f);
}

TEST(PortalQueries, SecondaryOpeningsAreTheTerrainOpenings) {
  Room room;
  world::WallOpening exit, terrain;
  exit.wallIndex = terrain.wallIndex = 1;
  exit.slotIndex = terrain.slotIndex = 2;
  exit.storey = terrain.storey = 0;
  world::appendWallOpening(room.exitOpenings, exit);
  world::appendWallOpening(room.terrainOpenings, terrain);
  // Both lists hold an opening with the same wall, slot and storey, so only a search of
  // terrainOpenings gives this address.
  EXPECT_EQ(world::findSecondaryOpening(room, 1, 2, 0), &room.terrainOpenings.items[0]);
  EXPECT_EQ(world::findSecondaryOpening(room, 1, 3, 0), nullptr);
}

}  // namespace

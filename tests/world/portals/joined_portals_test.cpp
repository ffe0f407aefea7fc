/*
 * Checks how a room's list of joined portals is rebuilt and when the rebuild asks for a room
 * beyond an open portal. Each test builds a JoinWorld, whose constructor empties the shared
 * request log and installs the recording callback before any rebuild runs. Portals are then wired
 * by hand through their two sides, rebuildJoinedPortals runs on one room, and the test reads back
 * the room's list, the log and the portals' own marks.
 */
#include "world/portals/joined_portals.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/world/support/room_world.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using world::Portal;
using world::Room;
using Ids = std::vector<int32_t>;
using Requests = std::vector<std::pair<int32_t, int32_t>>;

Requests gRequests;
void recordRequest(int32_t roomId, int32_t portalId) { gRequests.push_back({roomId, portalId}); }

struct JoinWorld : world_testing::RoomWorld {
  // The room is made from instance, so instance has to stay declared first: members are
  // initialised in declaration order.
  world::DungeonInstance& instance = addInstance();
  Room& room = *instance.createRoom();

  JoinWorld() {
    gRequests.clear();
    world::setRoomBeyondRequest(&recordRequest);
  }
  // The callback is process-wide; left installed, it would go on recording rebuilds of later
  // tests.
  ~JoinWorld() { world::setRoomBeyondRequest(nullptr); }

  // A farRoom of -1 leaves the portal open to a room not built yet. Only the near room lists the
  // portal. Tests keep the returned references while adding more portals, so they rely on
  // createPortal not moving existing ones.
  Portal& addPortal(Room& near, int32_t farRoom) {
    Portal& p = *instance.portalAt(instance.createPortal());
    p.sides[0].roomId = near.id();
    p.sides[1].roomId = farRoom;
    near.portalIds.push_back(p.id);
    return p;
  }
};

TEST(JoinedPortals, AWideOpeningIsJoinedOnceAndMissingNeighboursAreSkipped) {
  JoinWorld w;
  Room& across = *w.instance.createRoom();
  // A stale entry, so that the empty list expected below proves that rebuilding one room clears
  // its neighbour's list.
  across.joinedPortalIds = {77};
  // The companions come first and last: the opening is still listed once.
  Portal& before = w.addPortal(w.room, across.id());
  Portal& main = w.addPortal(w.room, across.id());
  Portal& after = w.addPortal(w.room, across.id());
  for (Portal* c : {&before, &after}) {
    c->companion = 1;
    c->mainPortalId = main.id;
    main.companionIds.push_back(c->id);
  }
  Portal& sealed = w.addPortal(w.room, -1);
  world::sealPortal(sealed);
  Room& gone = *w.instance.createRoom();
  Portal& toGone = w.addPortal(w.room, gone.id());
  w.instance.destroyRoom(gone.id());
  w.room.portalIds.push_back(9999);  // no such portal

  world::rebuildJoinedPortals(w.room);

  // Both companions, the portal to the destroyed room and the unknown id 9999 drop out; the rest
  // keep the order of portalIds.
  EXPECT_EQ(w.room.joinedPortalIds, (Ids{main.id, sealed.id}));
  EXPECT_TRUE(across.joinedPortalIds.empty()) << "the neighbour rebuilds its own list";
  EXPECT_TRUE(gRequests.empty()) << "a sealed portal asks for nothing";
  EXPECT_EQ(toGone.beyondRequested, 0);
}

TEST(JoinedPortals, TheRoomBeyondIsAskedForOncePerPortal) {
  JoinWorld w;
  Portal& first = w.addPortal(w.room, -1);
  Portal& second = w.addPortal(w.room, -1);
  // A portal is marked in beyondRequested once it has been asked for, so three rebuilds give two
  // requests, not six.
  for (int frame = 0; frame < 3; ++frame) world::rebuildJoinedPortals(w.room);
  EXPECT_EQ(gRequests, (Requests{{w.room.id(), first.id}, {w.room.id(), second.id}}));
  EXPECT_EQ(w.room.joinedPortalIds, (Ids{first.id, second.id}));

  // Before a sender is installed nothing is asked, and nothing is marked asked.
  world::setRoomBeyondRequest(nullptr);
  Portal& third = w.addPortal(w.room, -1);
  world::rebuildJoinedPortals(w.room);
  EXPECT_EQ(third.beyondRequested, 0);
  world::setRoomBeyondRequest(&recordRequest);
  world::rebuildJoinedPortals(w.room);
  ASSERT_EQ(gRequests.size(), 3u);
  EXPECT_EQ(gRequests.back(), (std::pair<int32_t, int32_t>{w.room.id(), third.id}));
}

TEST(JoinedPortals, ALoopEntranceIsLinkedToItsExit) {
  JoinWorld w;
  Room& exitRoom = *w.instance.createRoom();
  world::WallSegment wall;
  wall.index = 0;
  wall.direction = {1, 0, 0};
  wall.outwardNormal = {0, 0, -1};
  wall.inwardNormal = {0, 0, 1};
  world::appendWallSegment(w.room.wallSegments, wall);

  Portal& entrance = w.addPortal(w.room, -1);
  entrance.sides[0].wallIndex = 0;
  entrance.sides[0].loopEntrance = 1;
  entrance.sides[0].loopId = 7;
  // The minimum y of the two own boxes, 0 here and 1 for the exit, gives the vertical step between
  // the rooms: +1 from entrance to exit, -1 coming back.
  entrance.sides[0].ownBox.box = {{2, 0, 0}, {4, 2, 0.5f}};
  Portal& exit = w.addPortal(exitRoom, -1);
  exit.sides[0].loopExit = 1;
  exit.sides[0].loopId = 7;
  exit.sides[0].ownBox.box = {{6, 1, 9.5f}, {8, 3, 10}};

  // Only the entrance's room is rebuilt, yet both portals get a far room: the exit is found by the
  // equal loopId 7.
  world::rebuildJoinedPortals(w.room);
  EXPECT_EQ(entrance.sides[1].roomId, exitRoom.id()) << "the entrance leads to the exit's room";
  EXPECT_EQ(exit.sides[1].roomId, w.room.id());
  EXPECT_EQ(w.room.joinedPortalIds, Ids{entrance.id});
  EXPECT_TRUE(gRequests.empty()) << "a linked loop needs no new room";
  EXPECT_FLOAT_EQ(entrance.sides[0].toFarRoom.m[3][1], 1.0f) << "aligned: the exit side stands 1 m higher";
  EXPECT_FLOAT_EQ(entrance.sides[1].toFarRoom.m[3][1], -1.0f);
}

TEST(JoinedPortals, ALoopExitLeadingNowhereIsSkippedAndAnUnmatchedEntranceAsks) {
  JoinWorld other;
  Portal& lone = other.addPortal(other.room, -1);
  lone.sides[0].loopExit = 1;
  world::rebuildJoinedPortals(other.room);
  EXPECT_TRUE(other.room.joinedPortalIds.empty());
  EXPECT_TRUE(gRequests.empty());

  // An entrance whose loop has no exit stays open to a new room.
  Portal& unmatched = other.addPortal(other.room, -1);
  unmatched.sides[0].loopEntrance = 1;
  // No exit has loop 8, so the entrance is treated like an ordinary open portal: listed and asked
  // for.
  unmatched.sides[0].loopId = 8;
  unmatched.sides[0].wallIndex = 0;
  world::rebuildJoinedPortals(other.room);
  EXPECT_EQ(other.room.joinedPortalIds, Ids{unmatched.id});
  EXPECT_EQ(gRequests, (Requests{{other.room.id(), unmatched.id}}));
}

}  // namespace

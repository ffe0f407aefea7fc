/*
 * Builds small dungeon instances in a RoomWorld and checks their room, portal and unit tables,
 * what a frame does, and how an instance is cleared or changes level. RoomWorld supplies
 * instances, units and a renderer with scripted statuses; its seams answer questions such as who
 * the player is and log effects such as pauses, sleeps and drawn rooms. Tests set the seams first,
 * call the instance, then read the logs and the instance's lists. Room ids run on across
 * instances, so the expected lists are built from room->id(). FrameWorld adds a player standing in
 * a room for the frame tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/world/support/room_world.h"
#include "world/instances/dungeon_instance.h"

namespace {

using world::DungeonInstance;
using world::Portal;
using world::Room;
using world_testing::RoomWorld;

using Ids = std::vector<int32_t>;

// Rooms are made in a, b, a order, so one shared counter gives n, n + 1 and n + 2, while a counter
// per instance would give the first two the same id.
TEST(DungeonInstanceTables, RoomIdsAreUniqueAcrossInstancesAndIndexTheirTables) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  DungeonInstance& b = w.addInstance(false);
  Room* first = a.createRoom();
  Room* second = b.createRoom();
  Room* third = a.createRoom();
  // Other tests in the same process may have made rooms already, so only the lower bound is fixed
  // here; the exact first id is checked in a separate process below.
  EXPECT_GE(first->id(), 1);
  EXPECT_EQ(second->id(), first->id() + 1);
  EXPECT_EQ(third->id(), first->id() + 2);
  EXPECT_EQ(first->plan.instanceIndex, static_cast<int32_t>(a.id));
  EXPECT_EQ(second->plan.instanceIndex, static_cast<int32_t>(b.id));

  // Each table holds its rooms at their ids; the other instance's ids stay empty.
  struct Case {
    // An id to look up and the room that instance a must return for it. nullptr covers an id owned
    // by b, a negative id, one just past the last room and one far beyond the table.
    int32_t id;
    Room* inA;
  } cases[] = {
      {first->id(), first}, {second->id(), nullptr},    {third->id(), third},
      {-1, nullptr},        {third->id() + 1, nullptr}, {1 << 30, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(a.roomAt(c.id), c.inA);
    EXPECT_EQ(a.roomExists(c.id), c.inA != nullptr);
    EXPECT_EQ(world::roomAt(&a, c.id), c.inA);
  }
  EXPECT_EQ(b.roomAt(second->id()), second);
  EXPECT_EQ(world::roomAt(nullptr, first->id()), nullptr);
}

// Runs in a fresh copy of the test program, where no room was made before.
TEST(DungeonInstanceTables, DISABLED_FirstRoomOfTheRun) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  DungeonInstance& b = w.addInstance(false);
  ASSERT_EQ(a.createRoom()->id(), 1);
  ASSERT_EQ(b.createRoom()->id(), 2);
  // The parent test searches stderr for this line. A filter that matched no test would also exit
  // with 0, so the exit code alone would not show that the checks ran.
  std::fputs("first room ids checked\n", stderr);
}

// The room counter lasts as long as the process, so the test starts its own executable again with
// a filter that runs just the disabled test above.
TEST(DungeonInstanceTables, TheFirstRoomOfTheRunHasIdOne) {
  char self[4096] = {};
  // readlink does not write a terminating zero. Passing one byte less than the zeroed buffer's
  // size keeps the last byte zero, so self is a proper string even for a path that fills it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const auto result = testing_support::runProgram(
      self, {"--gtest_also_run_disabled_tests", "--gtest_filter=DungeonInstanceTables.DISABLED_FirstRoomOfTheRun"}, {});
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("first room ids checked"), std::string::npos) << "the check ran";
}

// Portals are stored with gaps between their slots, so lookups meet filled slots, an empty one and
// indexes outside the table. The loop exits differ in side, loop id and slot, to show which of
// them findLoopExit looks at.
TEST(DungeonInstanceTables, PortalsAndLoopExits) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  auto* plain = new Portal;
  auto* exitOnSecondSide = new Portal;
  exitOnSecondSide->sides[1].loopExit = 1;
  exitOnSecondSide->sides[1].loopId = 4;
  auto* otherLoop = new Portal;
  otherLoop->sides[0].loopExit = 1;
  otherLoop->sides[0].loopId = 3;
  auto* exit = new Portal;
  exit->sides[0].loopExit = 1;
  exit->sides[0].loopId = 4;
  auto* laterExit = new Portal;
  laterExit->sides[0].loopExit = 1;
  laterExit->sides[0].loopId = 4;
  a.storePortal(2, plain);
  a.storePortal(4, exitOnSecondSide);
  a.storePortal(5, otherLoop);
  a.storePortal(7, exit);
  a.storePortal(9, laterExit);
  EXPECT_EQ(a.portalAt(2), plain);
  EXPECT_EQ(a.portalAt(3), nullptr) << "an empty slot";
  EXPECT_EQ(a.portalAt(-1), nullptr);
  EXPECT_EQ(a.portalAt(10), nullptr);
  // Slot 4 carries loop 4 on its second side only and is passed over, slot 5 belongs to loop 3,
  // and slot 7 matches before slot 9 is reached.
  EXPECT_EQ(a.findLoopExit(4), exit) << "the first whose first side is the loop's exit";
  EXPECT_EQ(a.findLoopExit(3), otherLoop);
  EXPECT_EQ(a.findLoopExit(8), nullptr);
}

// Follows one instance through adding, removing, forgetting and a death. Each step builds on the
// lists and counters left by the one before, so the order of the blocks matters.
TEST(DungeonInstanceUnits, RegistryCountsMonstersAndKeepsItsListAsTold) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  Room* room = a.createRoom();
  units::Unit& monster = w.addUnit(10, world::kFactionMonsters);
  units::Unit& outside = w.addUnit(11, world::kFactionMonsters);
  units::Unit& person = w.addUnit(12);

  a.addUnitToDungeon(11, &outside, -1);
  EXPECT_EQ(a.liveMonsters, 1) << "a monster in no room still counts as live";
  EXPECT_TRUE(a.unitIds.empty()) << "but is not listed";
  EXPECT_EQ(outside.spawn.roomIndex, -1);

  a.addUnitToDungeon(10, &monster, room->id());
  a.addUnitToDungeon(10, &monster, room->id());
  a.addUnitToDungeon(12, &person, room->id());
  // One for the unit outside and two for the monster added twice. Unit 12 was made without the
  // monster faction and adds nothing.
  EXPECT_EQ(a.liveMonsters, 3);
  EXPECT_EQ(a.unitIds, (Ids{10, 10, 12})) << "no duplicate check";
  EXPECT_EQ(room->unitIds, (Ids{10, 10, 12}));
  EXPECT_EQ(monster.spawn.roomIndex, room->id());

  // Removal works on the instance's list and the room's list together, unlike forgetDungeonUnit
  // further down.
  a.removeUnitFromDungeon(10);
  EXPECT_EQ(a.unitIds, (Ids{10, 12})) << "only the first occurrence goes";
  EXPECT_EQ(room->unitIds, (Ids{10, 12}));

  // This way of adding does look for the id first and returns false when it is already listed. It
  // leaves the room's list as it was.
  EXPECT_TRUE(a.addDungeonUnitId(40));
  EXPECT_FALSE(a.addDungeonUnitId(40));
  EXPECT_EQ(a.unitIds, (Ids{10, 12, 40}));
  a.forgetDungeonUnit(10);
  EXPECT_EQ(a.unitIds, (Ids{12, 40}));
  EXPECT_EQ(room->unitIds, (Ids{10, 12})) << "forgetting leaves the room alone";

  a.countMonsterDeath();
  EXPECT_EQ(a.deadMonsters, 1);
  // The count was 3 before the death, so neither removing nor forgetting unit 10 had lowered it;
  // countMonsterDeath moves one from live to dead.
  EXPECT_EQ(a.liveMonsters, 2);

  // Three calls that meet missing things: a null unit is not listed although its room exists, a
  // listed unit goes to the room's extra list, and an id one past the last room is ignored.
  a.addUnitToDungeon(50, nullptr, room->id());  // names no unit
  a.addUnitToRoomExtraList(room->id(), 12);
  a.addUnitToRoomExtraList(room->id() + 1, 12);  // no such room
  EXPECT_EQ(a.unitIds, (Ids{12, 40}));
  EXPECT_EQ(room->extraUnits, (Ids{12}));
}

// Units of several kinds share one room, and the release must sort them by their tie to the
// player: the player, what the player holds, and the selected unit stay with the instance.
TEST(DungeonInstanceUnits, ReleasingKeepsThePlayersSideOnly) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  Room* room = a.createRoom();
  // The id in gone is never added as a unit, so it stands for a stale entry in the instance's
  // list.
  const int32_t player = 1, sword = 2, monster = 3, selected = 4, chest = 5, gone = 6, chestItem = 7;
  for (int32_t id : {player, sword, monster, selected, chest, chestItem}) {
    units::Unit& u = w.addUnit(id);
    u.spawn.dungeonIndex = static_cast<int32_t>(a.id);
    u.spawn.roomIndex = room->id();
  }
  units::gUnitTable().unitAt(player)->baseKind = 35;  // rooms keep player units by kind
  // Both items have a holder, but only the sword's is the player. The chest's item must go with
  // the chest, which shows that being held is not enough to be kept.
  units::gUnitTable().unitAt(sword)->spawn.holderId = player;
  units::gUnitTable().unitAt(chestItem)->spawn.holderId = chest;
  w.slots.players = {player};
  w.seams.player = player;
  w.seams.selected = selected;
  a.unitIds = {monster, player, gone, sword, selected, chest, chestItem};

  room->unitIds = {monster, player, sword, chest};
  a.releaseDungeonUnits();
  // The survivors keep their relative order, and the stale id is dropped along with the released
  // units.
  EXPECT_EQ(a.unitIds, (Ids{player, sword, selected}));
  EXPECT_EQ(room->unitIds, (Ids{player, sword})) << "the room keeps the player's side";
  for (int32_t id : {monster, chest, chestItem}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(units::gUnitTable().unitAt(id)->spawn.roomIndex, -1) << "its location is cleared";
    EXPECT_EQ(units::gUnitTable().unitAt(id)->spawn.dungeonIndex, -1);
  }
  for (int32_t id : {player, sword, selected}) {
    EXPECT_EQ(units::gUnitTable().unitAt(id)->spawn.roomIndex, room->id()) << id;
  }
}

// A player standing in a room of the current instance.
struct FrameWorld : RoomWorld {
  // Members are initialised in this order after the RoomWorld base, so the instance exists before
  // the room is made in it. Swapping the two lines would use the reference before it is bound.
  DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();
  FrameWorld() {
    addUnit(1).spawn.roomIndex = room->id();
    room->unitIds = {1, 9};
    // One cell holds both ids; 9 names no unit.
    room->voxelCounts[0] = room->voxelCounts[1] = 1;
    // The counts are set to 1 by 1 to match the single cell that is allocated here.
    room->voxels.resize(1);
    room->voxels[0].units = {1, 9};
  }
  // Runs one frame with beginning asked for and returns its status. The start value -99 is not
  // among the statuses used here, so a frame that left the status untouched would show.
  int32_t frame() {
    int32_t status = -99;
    instance.renderFrame(&status, 1);
    return status;
  }
};

// Status 1 means the device is unavailable for now. The instance remembers that in the unavailable
// seam, so the pause is set on the change into that state and lifted on the change out of it, not
// on every frame.
TEST(DungeonInstanceFrame, AnUnavailableDevicePausesOnceAndTheFirstGoodFrameResumes) {
  FrameWorld w;
  w.seams.player = 1;
  // One status is used per frame, in order: three skipped frames, the frame that recovers and a
  // normal one.
  w.renderer.statuses = {1, 1, 1, 0, 0};
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.frame(), 1) << k;
  EXPECT_EQ(w.seams.pauses, std::vector<bool>{true});
  // Every skipped frame sleeps for 100, though only the first of them paused.
  EXPECT_EQ(w.seams.sleeps, (std::vector<uint32_t>{100, 100, 100}));
  EXPECT_TRUE(w.seams.unavailable);
  EXPECT_TRUE(w.seams.drawnRooms.empty()) << "a skipped frame draws nothing";
  EXPECT_EQ(w.seams.weatherDraws, 0);

  EXPECT_EQ(w.frame(), 0);
  EXPECT_EQ(w.seams.pauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(w.seams.unavailable);
  EXPECT_EQ(w.frame(), 0);
  EXPECT_EQ(w.seams.pauses.size(), 2u) << "a normal frame leaves the pause alone";
  EXPECT_EQ(w.seams.drawnRooms, (Ids{w.room->id(), w.room->id()}));
  EXPECT_EQ(w.seams.sleeps.size(), 3u);
  EXPECT_TRUE(w.boxes().empty());
}

// Statuses other than 0 and 1, positive or negative, are failures: the caller gets the number back
// unchanged, one message box appears, and the game is neither paused nor drawn.
TEST(DungeonInstanceFrame, AFailedBeginReportsAndReturnsItsStatus) {
  for (int32_t status : {2, -5}) {
    SCOPED_TRACE(status);
    FrameWorld w;
    w.seams.player = 1;
    w.renderer.statuses = {status};
    EXPECT_EQ(w.frame(), status);
    EXPECT_EQ(w.boxes(), std::vector<std::string>{"Begin renderering failed"});
    EXPECT_TRUE(w.seams.pauses.empty());
    EXPECT_TRUE(w.seams.drawnRooms.empty());
  }
}

// Room drawing depends on the player standing in a room, and the renderer's begin and end pair on
// the camera being first person. The rows vary both, while the weather draw and the reset of the
// room colour are expected in each.
TEST(DungeonInstanceFrame, WhatAFrameDraws) {
  struct Case {
    const char* name;
    int32_t player;
    int32_t thirdPerson;
    // A -1 here is a placeholder for the player's room, whose id is known only once the case's
    // FrameWorld exists; the loop further down swaps it in.
    Ids drawn;
    std::vector<std::string> worldDraws;
  } cases[] = {
      {"first person", 1, 0, {-1}, {"begin", "end"}},
      {"third person", 1, 1, {-1}, {}},
      {"before the player has arrived", -1, 0, {}, {"begin", "end"}},
      {"a player in no room", 2, 1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWorld w;
    w.addUnit(2);
    w.seams.player = c.player;
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, c.thirdPerson);
    // These values differ from the expected 0, 0, 0, 1 and 0, so the checks below can pass only if
    // the frame itself resets them.
    w.renderer.currentRoomColour[0] = 0.7f;
    w.renderer.currentRoomColour[3] = 0.2f;
    w.renderer.currentRoomValue = 3.0f;
    EXPECT_EQ(w.frame(), 0);
    EXPECT_EQ(w.renderer.frames, 1) << "the frame is begun";
    Ids expected = c.drawn;
    for (int32_t& id : expected) id = w.room->id();
    EXPECT_EQ(w.seams.drawnRooms, expected);
    EXPECT_EQ(w.renderer.worldDraws, c.worldDraws);
    EXPECT_EQ(std::vector<float>(w.renderer.currentRoomColour, w.renderer.currentRoomColour + 4),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(w.renderer.currentRoomValue, 0.0f);
    EXPECT_EQ(w.seams.weatherDraws, 1);
  }
  // Without beginning, the renderer is not asked.
  FrameWorld w;
  int32_t status = -1;
  // With 0 as the second argument the frame is not begun: the renderer's frame count stays 0 and
  // the status, preset to -1, is still overwritten with 0.
  w.instance.renderFrame(&status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(w.renderer.frames, 0);
}

// Each call deals with the head of pendingRooms only, then rebuilds visibleRooms and activeUnitIds
// from the room the player is in.
TEST(DungeonInstanceFrame, VisibleRoomsServeTheFirstPendingRoomThenRefill) {
  FrameWorld w;
  w.seams.player = 1;
  Room* other = w.instance.createRoom();
  // The other room needs two services before it is finished. It therefore stays at the head after
  // the first and leaves the queue after the second.
  w.seams.pendingLeft[other->id()] = 2;
  w.instance.pendingRooms = {other->id() + 50, other->id(), w.room->id()};
  // Stale entries in both lists, which would still be there if the update appended to them instead
  // of rebuilding them.
  w.instance.visibleRooms = {77};
  w.instance.activeUnitIds = {77};

  // Dropping the missing room uses up this call: the next room moves to the head but is not served
  // until the following one.
  w.instance.updateVisibleRooms();  // a room that is gone is dropped unserved
  EXPECT_TRUE(w.seams.serviced.empty());
  EXPECT_EQ(w.instance.pendingRooms, (Ids{other->id(), w.room->id()}));
  EXPECT_EQ(w.instance.visibleRooms, Ids{w.room->id()});
  // The cell in the player's room lists 1 and 9, and 9 names no unit, so only 1 becomes active.
  EXPECT_EQ(w.instance.activeUnitIds, Ids{1});

  w.instance.updateVisibleRooms();
  EXPECT_EQ(w.instance.pendingRooms, (Ids{other->id(), w.room->id()})) << "work is left";
  w.instance.updateVisibleRooms();
  EXPECT_EQ(w.instance.pendingRooms, Ids{w.room->id()});
  EXPECT_EQ(w.seams.serviced, (Ids{other->id(), other->id()})) << "one room a frame, the first";

  w.seams.player = -1;
  w.instance.updateVisibleRooms();
  EXPECT_TRUE(w.instance.visibleRooms.empty()) << "without a player nothing is seen";
  EXPECT_TRUE(w.instance.activeUnitIds.empty());
}

// Instance a is cleared while other is the current one. Clearing has to switch the registry to a
// for the release of its rooms and switch back afterwards, or code that asks for the current
// instance would act on the wrong one.
TEST(DungeonInstanceLife, ClearingWorksWithTheInstanceCurrentAndRestoresTheIndex) {
  RoomWorld w;
  DungeonInstance& other = w.addInstance();
  const int32_t otherIndex = world::gDungeonRegistry().currentIndex;
  // Passing false leaves other as the current instance.
  DungeonInstance& a = w.addInstance(false);
  a.createRoom();
  a.createRoom();
  auto* portal = new Portal;
  portal->texture = 31;
  portal->companionIds = {1, 2};
  a.storePortal(3, portal);
  units::Unit& u = w.addUnit(5);
  u.spawn.dungeonIndex = static_cast<int32_t>(a.id);
  u.spawn.roomIndex = 1;
  // Id 6 has no unit behind it, so clearing must cope with a stale id as well as reset the
  // location of unit 5.
  a.unitIds = {5, 6};
  // Five characters are the four letters and the terminating zero.
  std::copy_n(u"town", 5, a.name);
  std::copy_n(u"Town", 5, a.displayName);
  a.zoneIndex = 2;
  a.levelValueA = 4;
  a.levelValueC = 3.0f;
  a.visibleRooms = {1};
  a.activeUnitIds = {5};

  a.clearDungeonInstance();
  // The seam logs the current instance at each effect release. Two rooms give two entries, and
  // both must be a's id.
  EXPECT_EQ(w.seams.effectReleaseInstance, (Ids{static_cast<int32_t>(a.id), static_cast<int32_t>(a.id)}))
      << "each room goes while its instance is current";
  EXPECT_EQ(world::gDungeonRegistry().currentIndex, otherIndex);
  EXPECT_EQ(world::gDungeonRegistry().current(), &other);
  EXPECT_TRUE(a.rooms.empty());
  EXPECT_TRUE(a.portals.empty());
  // The portal's texture 31 is released exactly once.
  EXPECT_EQ(w.seams.releases[31], 1);
  EXPECT_TRUE(a.unitIds.empty());
  EXPECT_EQ(u.spawn.roomIndex, -1);
  EXPECT_EQ(u.spawn.dungeonIndex, -1);
  EXPECT_EQ(a.name[0], 0);
  EXPECT_EQ(a.displayName[0], 0);
  // Cleared fields do not all become zero: the zone index goes to -1, which names no zone, and
  // levelValueC goes to 1.
  EXPECT_EQ(a.zoneIndex, -1);
  EXPECT_EQ(a.levelValueA, 0);
  EXPECT_EQ(a.levelValueC, 1.0f);
  EXPECT_TRUE(a.visibleRooms.empty());
  EXPECT_TRUE(a.activeUnitIds.empty());
}

TEST(DungeonInstanceRooms, LightsHoursRenderDataAndZoneQueries) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  Room* r1 = a.createRoom();
  Room* r2 = a.createRoom();
  r1->lightsValid = r2->lightsValid = 1;
  r1->renderCacheId = 4;
  r2->plan.roomDefinitionIndex = 3;
  a.invalidateRoomLights();
  EXPECT_EQ(r1->lightsValid + r2->lightsValid, 0);
  a.releaseDungeonRenderData(false);
  // The rooms are kept; only their render data is given up, and geometryPending asks for it to be
  // made again.
  EXPECT_EQ(r1->plan.geometryPending, 1) << "marked for rebuilding";
  EXPECT_EQ(r1->renderCacheId, -1);

  // The second argument is the room to continue after. Searching from the start finds r2, and
  // continuing after r2, the last room, finds nothing.
  EXPECT_EQ(a.findRoomByDefinition(3, nullptr), r2);
  EXPECT_EQ(a.findRoomByDefinition(3, r2), nullptr);
  EXPECT_EQ(a.currentLevelNumber(), 1);
  EXPECT_EQ(a.roomDefinitionTypeName(0), u"AREA ROOM");
  EXPECT_EQ(a.findRoomDefinitionIndex(u"hall"), -1);
  a.zoneIndex = 40;  // names no zone
  EXPECT_EQ(a.roomDefinitionTypeName(0), u"INVALID");
  EXPECT_EQ(a.currentLevelNumber(), 1);
}

// A level generator that builds nothing and logs each move with the argument it was handed. Its
// level is fixed at 6, which tells it apart from the 1 reported for a zone.
struct RecordingGenerator : world::LevelGenerator {
  std::vector<std::string>* moves;
  explicit RecordingGenerator(std::vector<std::string>* out, int) : moves(out) { currentLevel = 6; }
  void buildRoom(int32_t&, Room*, world::Portal*, int32_t, int32_t) override {}
  void displayName(char16_t*, uint32_t) override {}
  // Each slot writes into what it is handed; the instance ignores it.
  void goUp(int32_t& a) override { record("up", a); }
  void goDown(int32_t& a) override { record("down", a); }
  void useDungeonEntrance(int32_t& a) override { record("dungeon", a); }
  void useCryptEntrance(int32_t& a) override { record("crypt", a); }
  // The argument is logged before it is overwritten with 99, so the log shows what the instance
  // passed in and the caller's variable shows whether the write came back.
  void record(const char* move, int32_t& a) {
    moves->push_back(std::string(move) + " " + std::to_string(a));
    a = 99;
  }
};

// Effects are released before the generator is considered, so a move does so even when there is no
// generator to carry it out.
TEST(DungeonInstanceLevels, AMoveReleasesEveryRoomsEffectsThenAsksTheGenerator) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  Room* r1 = a.createRoom();
  Room* r2 = a.createRoom();
  r1->effects.push_back({});
  r2->effects.push_back({});
  a.goUpLevel();  // a zone's instance has no generator: the rooms stay
  EXPECT_TRUE(r1->effects.empty());
  EXPECT_TRUE(r2->effects.empty());
  EXPECT_EQ(a.roomAt(r1->id()), r1);

  std::vector<std::string> moves;
  a.levelGenerator = std::make_unique<RecordingGenerator>(&moves, 0);
  a.goUpLevel();
  a.goDownLevel(5);
  int32_t argument = 3;
  a.useDungeonEntrance(argument);
  EXPECT_EQ(argument, 3) << "the slot writes into a local";
  a.useCryptEntrance(-1);
  // goUpLevel takes no argument, and the generator sees -1 for it; the other moves pass on the
  // caller's value.
  EXPECT_EQ(moves, (std::vector<std::string>{"up -1", "down 5", "dungeon 3", "crypt -1"}));
  // Five moves were made, counting the first one without a generator, and each released two rooms:
  // 5 * 2 = 10.
  EXPECT_EQ(w.seams.effectReleaseInstance.size(), 10u) << "both rooms before every move";
  EXPECT_EQ(a.currentLevelNumber(), 6) << "an area counts the generator's levels";
  a.zoneIndex = 0;
  EXPECT_EQ(a.currentLevelNumber(), 1) << "a zone has one";
}

}  // namespace
